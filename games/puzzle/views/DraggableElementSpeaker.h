#pragma once
// Says the element's name each time the child picks it up; letting go says nothing.
#include <functional>
#include <string>

#include "engine/scene/Node.h"
#include "games/puzzle/DragAndDropModels.h"

namespace td {

class DraggableElementSpeaker final : public Component {
public:
    // Speaks the name of a catalog element (the composition turns the id into its spoken name).
    using SpeakElement = std::function<void(const std::string& elementId)>;

    // The binding lives as long as the component; the model must outlive it.
    void Bind(DraggableElementModel& model, SpeakElement speak);

private:
    Subscription _dragged;
};

}  // namespace td
