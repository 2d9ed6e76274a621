/*
 * Merges the clicks of a fixed list of number keys into one stream, and pulses the keys in number
 * order with delays from the frame scheduler.
 */
#include "games/numbers/Keyboard.h"

#include <algorithm>

#include "engine/core/Errors.h"

namespace td {

Keyboard::Keyboard(FrameScheduler& scheduler, std::vector<NumberButtonPtr> keys, float startEffectTimeSec)
    : _scheduler(scheduler), _keys(std::move(keys)), _startEffectTimeSec(startEffectTimeSec) {
    for (const auto& key : _keys) TD_ASSERT(key != nullptr, "a keyboard key is missing; pass every key of the scene");
}

Observable<std::int32_t> Keyboard::Selected() const {
    std::vector<Observable<std::int32_t>> clicks;
    clicks.reserve(_keys.size());
    for (const auto& key : _keys) clicks.push_back(key->Selected());
    return Merge(std::move(clicks));
}

void Keyboard::DoOnSelectionStartEffect() {
    if (_keys.empty()) return;
    std::vector<NumberButtonPtr> ordered = _keys;
    std::stable_sort(ordered.begin(), ordered.end(), [](const NumberButtonPtr& a, const NumberButtonPtr& b) {
        return a->NumberValue() < b->NumberValue();
    });
    // Ten keys in 1 s give a slice of 0.1 s: pulses start at 0, 0.1 and so on to 0.9 s, one slice
    // before the end.
    const double slice = static_cast<double>(_startEffectTimeSec) / static_cast<double>(ordered.size());
    for (size_t k = 0; k < ordered.size(); ++k) {
        // Weak, so a waiting pulse neither keeps a key alive nor touches one that is gone.
        std::weak_ptr<NumberButtonPresenter> weak = ordered[k];
        auto pulse = [weak] {
            if (auto key = weak.lock()) key->DoScaleEffect();
        };
        // The first key pulses at once, not on the next frame.
        if (k == 0) pulse();
        else _pulses += _scheduler.Schedule(static_cast<double>(k) * slice, pulse);
    }
}

}  // namespace td
