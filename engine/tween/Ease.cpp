/*
 * Maps a tween's linear progress to eased progress, with one formula per curve, and gives each
 * curve its name as text. EaseValue settles both ends first and leaves the formulas what lies
 * between; the piecewise bounce has its own helper. Nothing here keeps state.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace td {

namespace {
constexpr float Pi = 3.14159265358979f;
constexpr float BackC1 = 1.70158f;  // the usual 10% overshoot of the Back curves
constexpr float BackC3 = BackC1 + 1;

// Four parabolas of equal steepness, each shifted and raised so that neighbours meet at 1. As n is
// d squared, the first reaches 1 at t = 1/d; the second spans 0.5/d either side of its centre, so
// its edges give 0.25 + 0.75 = 1.
float Bounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
}  // namespace

float EaseValue(Ease ease, float t) {
    // The ends are pinned so a tween lands on its exact target whatever the curve's rounding.
    if (t <= 0) return 0;
    // OutElastic needs this: its formula still gives about 1.0005 at t = 1.
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 1 - t;
            return 1 - 4 * u * u * u;
        }
        case Ease::InSine: return 1 - std::cos(t * Pi / 2);
        case Ease::OutSine: return std::sin(t * Pi / 2);
        case Ease::InOutSine: return (1 - std::cos(t * Pi)) / 2;
        // Dips below 0 first: t = 0.5 gives 0.338 - 0.425, about -0.088. OutBack mirrors this with
        // 1.088.
        case Ease::InBack: return BackC3 * t * t * t - BackC1 * t * t;
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + BackC3 * u * u * u + BackC1 * u * u;
        }
        case Ease::OutBounce: return Bounce(t);
        case Ease::OutElastic: return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * Pi / 3)) + 1;
    }
    // Reached only by a value outside the enumerators, which eases linearly.
    return t;
}

std::string_view ToString(Ease ease) {
    switch (ease) {
        case Ease::Linear: return "Linear";
        case Ease::InQuad: return "InQuad";
        case Ease::OutQuad: return "OutQuad";
        case Ease::InOutQuad: return "InOutQuad";
        case Ease::InCubic: return "InCubic";
        case Ease::OutCubic: return "OutCubic";
        case Ease::InOutCubic: return "InOutCubic";
        case Ease::InSine: return "InSine";
        case Ease::OutSine: return "OutSine";
        case Ease::InOutSine: return "InOutSine";
        case Ease::InBack: return "InBack";
        case Ease::OutBack: return "OutBack";
        case Ease::OutBounce: return "OutBounce";
        case Ease::OutElastic: return "OutElastic";
    }
    return "?";
}

}  // namespace td
