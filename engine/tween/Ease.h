#pragma once
// Easing curves for tweens. Every tween eases with OutQuad unless told otherwise: it starts
// quick and settles softly, which reads well for small hands watching a card or a box.
#include <string_view>

namespace td {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    OutBounce,
    OutElastic,
};

inline constexpr Ease DefaultEase = Ease::OutQuad;

// The eased progress for t in [0, 1]; exactly 0 at t <= 0 and exactly 1 at t >= 1.
// Back and Elastic leave [0, 1] in between on purpose (the overshoot is the point).
float EaseValue(Ease ease, float t);

std::string_view ToString(Ease ease);

}  // namespace td
