#pragma once
// Whenever its zone is solved, whatever the game, a copy of the effect is placed on the zone.
#include <functional>

#include "engine/scene/Node.h"
#include "games/puzzle/DragAndDropModels.h"

namespace td {

class DropZoneSolvedEffect final : public Component {
public:
    // Places one copy of the effect under the given node (the copy removes itself when played).
    using EffectTemplate = std::function<void(Node& parent)>;

    void Init(const DropZoneModelPtr& model, EffectTemplate effect);

private:
    EffectTemplate _effect;
    Subscription _mode;
};

}  // namespace td
