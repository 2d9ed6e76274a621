/*
 * Holds a current colour picked from a palette and publishes it only while tinting is switched on.
 * The switch and the pick both end in Recompute, so the published colour follows either one.
 */
#include "games/puzzle/ColoredElementLogic.h"

#include <cmath>
#include <random>

namespace td {

ColoredElementLogic::ColoredElementLogic(const FrameScheduler& clock) : _clock(clock) {
    _subscriptions += SetActive.Subscribe([this](bool active) {
        _isActive.Set(active);
        Recompute();
    });
    // The palette is filled before the first pick; with an empty one ChangeColor would leave no
    // colour.
    for (auto text : {"#E31E25", "#EF7F1B", "#FEED00", "#009746", "#01A0E2", "#393186", "#924885"})
        AddColor(*ParseHtmlColor(text));
    ChangeColor();
}

void ColoredElementLogic::ChangeColor() {
    if (_palette.empty()) {
        _currentColor.Set(std::nullopt);
    } else {
        std::mt19937 generator(static_cast<std::uint32_t>(std::trunc(_clock.Now())));
        size_t best = 0;
        std::uint32_t bestDraw = 0;
        // One draw per entry, and the smallest wins, the earlier entry on a tie. Changing the
        // palette's size or order can therefore change the pick for the same second.
        for (size_t i = 0; i < _palette.size(); ++i) {
            auto draw = generator();
            if (i == 0 || draw < bestDraw) {
                best = i;
                bestDraw = draw;
            }
        }
        _currentColor.Set(_palette[best]);
    }
    Recompute();
}

void ColoredElementLogic::Recompute() {
    _color.Set(_isActive.Value() ? _currentColor.Value() : std::nullopt);
}

}  // namespace td
