/*
 * Checks the easing curves as plain functions from progress to value. A table of midpoints pins
 * the shape of each listed curve, while the ends are compared exactly, since a finished animation
 * has to land on its target. A second pass samples the curves that must stay between 0 and 1 and
 * looks for dips.
 */
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

namespace td {
namespace {

// One midpoint is enough to tell an In curve from its Out twin: InQuad gives 0.5 * 0.5 = 0.25 and
// OutQuad gives 1 - 0.25 = 0.75. It cannot tell the InOut curves from Linear, as they all pass
// through 0.5.
struct EaseCase {
    Ease ease;
    float middle;  // the published value of the curve at t = 0.5
};

// Midpoints worked out by hand from each curve's formula.
constexpr EaseCase EaseCases[] = {
    {Ease::Linear, 0.5f},        {Ease::InQuad, 0.25f},        {Ease::OutQuad, 0.75f},
    {Ease::InOutQuad, 0.5f},     {Ease::InCubic, 0.125f},      {Ease::OutCubic, 0.875f},
    {Ease::InOutCubic, 0.5f},    {Ease::InSine, 0.29289322f},  {Ease::OutSine, 0.70710678f},
    {Ease::InOutSine, 0.5f},     {Ease::InBack, -0.0876975f},  {Ease::OutBack, 1.0876975f},
    {Ease::OutBounce, 0.765625f}, {Ease::OutElastic, 1.015625f},
};

TEST(EaseTest, EveryCurveStartsAtZeroPassesItsMidpointAndEndsExactlyAtOne) {
    for (const auto& c : EaseCases) {
        SCOPED_TRACE(std::string(ToString(c.ease)));
        EXPECT_EQ(EaseValue(c.ease, 0.0f), 0.0f);
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.middle, 1e-5f);
        EXPECT_EQ(EaseValue(c.ease, 1.0f), 1.0f);
        // Progress outside [0, 1] (a rounding slip of the caller) still lands on the ends.
        EXPECT_EQ(EaseValue(c.ease, -0.25f), 0.0f);
        EXPECT_EQ(EaseValue(c.ease, 1.25f), 1.0f);
    }
}

TEST(EaseTest, CurvesThatShouldNotOvershootStayWithinZeroAndOne) {
    // InBack, OutBack and OutElastic are left out because they leave the range by design; OutBack
    // is already at about 1.088 halfway.
    const Ease bounded[] = {Ease::Linear,  Ease::InQuad, Ease::OutQuad,   Ease::InOutQuad, Ease::InCubic,
                            Ease::OutCubic, Ease::InOutCubic, Ease::InSine, Ease::OutSine,   Ease::InOutSine,
                            Ease::OutBounce};
    for (Ease ease : bounded) {
        SCOPED_TRACE(std::string(ToString(ease)));
        float previous = 0;
        for (int i = 1; i < 1000; ++i) {
            const float v = EaseValue(ease, static_cast<float>(i) / 1000.0f);
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
            // OutBounce stays in range but falls back between its bounces, so it is exempt from
            // rising steadily.
            if (ease != Ease::OutBounce) {
                EXPECT_GE(v, previous) << "at step " << i;  // monotonic
            }
            previous = v;
        }
    }
}

}  // namespace
}  // namespace td
