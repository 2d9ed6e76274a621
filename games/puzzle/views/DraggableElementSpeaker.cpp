/*
 * Calls the speak callback with the current element's id when the model reports Dragged as true,
 * skipping the value delivered on subscribing; without an element or a callback it stays silent.
 */
#include "games/puzzle/views/DraggableElementSpeaker.h"

namespace td {

void DraggableElementSpeaker::Bind(DraggableElementModel& model, SpeakElement speak) {
    DraggableElementModel* source = &model;
    bool first = true;
    _dragged = model.Dragged.Subscribe([source, speak = std::move(speak), first](bool dragged) mutable {
        // The value at binding is not a pick-up.
        if (first) {
            first = false;
            return;
        }
        if (!dragged || !speak) return;
        if (const auto& element = source->GameEllement.Value()) speak(element->Id());
    });
}

}  // namespace td
