/*
 * Runs the given effect on its own node whenever the zone's mode becomes Solved, without looking
 * at the game type; an empty effect is skipped.
 */
#include "games/puzzle/views/DropZoneSolvedEffect.h"

#include "engine/core/Errors.h"

namespace td {

void DropZoneSolvedEffect::Init(const DropZoneModelPtr& model, EffectTemplate effect) {
    TD_ASSERT(model != nullptr, "the solved effect needs its zone's model");
    _effect = std::move(effect);
    _mode = model->Mode.Subscribe([this](DropZoneModel::DropZoneMode mode) {
        if (mode == DropZoneModel::DropZoneMode::Solved && _effect) _effect(GetNode());
    });
}

}  // namespace td
