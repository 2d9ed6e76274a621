/*
 * Checks the punch, a swing away from a value that dies out and ends on the value it started from.
 * Each test hands the tweener a getter and a setter for a local variable, then moves a manual
 * clock and looks at what the setter received. The duration, the direction of the first swing, the
 * moment the start is read and the effect of vibrato and elasticity are each covered.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Scheduler.h"
#include "engine/tween/Tweener.h"

namespace td {
namespace {

class PunchTest : public ::testing::Test {
protected:
    FrameScheduler clock;
    // Built from clock, which therefore has to be declared before it.
    Tweener tweener{clock};
};

TEST_F(PunchTest, AScalePunchEndsExactlyOnTheStartScaleOnTime) {
    Vec3 scale{1, 1, 1};
    int completions = 0;
    float largest = 1;
    // The setter also keeps the largest x, as the peak lies between the moments at which the test
    // looks at scale.
    tweener.Punch([&] { return scale; }, [&](Vec3 v) { scale = v, largest = std::max(largest, v.x); },
                  Vec3{1.2f, 1.2f, 1.2f}, 0.4f, 10, 1)
        .OnComplete([&] { ++completions; });

    clock.Advance(0.39, 1.0 / 60.0);
    EXPECT_EQ(completions, 0);
    // A full swing would reach 1 + 1.2 = 2.2, so 1.5 asks for a little over 40 percent of the
    // punch.
    EXPECT_GT(largest, 1.5f) << "it did swing out";
    clock.Advance(0.01, 1.0 / 60.0);
    EXPECT_EQ(scale, (Vec3{1, 1, 1}));
    EXPECT_EQ(completions, 1);
}

TEST_F(PunchTest, TheFirstMovementGoesTheWayOfThePunch) {
    float rotation = 30;
    tweener.Punch([&] { return rotation; }, [&](float v) { rotation = v; }, -15.0f, 0.4f);
    // Only 1 percent of the duration, well inside the first swing. The value must have left 30
    // downwards without reaching the full punch at 30 - 15 = 15.
    clock.Tick(0.004);
    EXPECT_LT(rotation, 30.0f);
    EXPECT_GT(rotation, 15.0f);
}

TEST_F(PunchTest, ItReadsTheStartWhenItStarts) {
    Vec2 position{0, 0};
    tweener.Punch([&] { return position; }, [&](Vec2 v) { position = v; }, Vec2{0, 4}, 0.5f).SetDelay(0.5f);
    // Half of the delay. The position is changed while the punch is still waiting, so ending on
    // {3, 3} proves that the getter was read after the delay and not when the punch was made.
    clock.Advance(0.25);
    position = {3, 3};  // moved by something else before the punch begins
    clock.Advance(1.0);
    EXPECT_EQ(position, (Vec2{3, 3}));
}

// The two limits bracket the swing back. With elasticity 0.5 the lowest offset must lie between
// -0.5 and -0.25 of the punch; with 0 it must not go past the start at all.
struct SwingCase {
    float elasticity;
    int vibrato;
    float deepestBack;  // lowest offset allowed, as a share of the punch (negative: past the start)
    float mustReachBack;  // and the swing back must reach at least this far (0: need not)
};

TEST_F(PunchTest, ElasticitySetsHowFarItSwingsBackAndVibratoHowOften) {
    const SwingCase cases[] = {
        {0.0f, 10, 0.0f, 0.0f},
        {0.5f, 10, -0.5f, -0.25f},
        {1.0f, 10, -1.0f, -0.5f},
        {1.0f, 3, -1.0f, -0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "elasticity " << c.elasticity << ", vibrato " << c.vibrato);
        // These hide the fixture's members, so each case starts at time zero with no tweens from
        // the one before.
        FrameScheduler clock;
        Tweener tweener(clock);
        const float start = 2, punch = 0.5f;
        float value = start;
        float lowest = 0, highest = 0;
        int swingsOut = 0;
        bool out = false;
        tweener.Punch([&] { return value; },
                      [&](float v) {
                          value = v;
                          // Offset as a share of the punch, so the limits hold for any start and
                          // size: a value of 2.4 gives (2.4 - 2) / 0.5 = 0.8.
                          const float offset = (v - start) / punch;
                          lowest = std::min(lowest, offset);
                          highest = std::max(highest, offset);
                          // Counts a swing when the offset turns positive after having been at or
                          // below the start, so one long swing counts once. The total must equal
                          // vibrato.
                          if (offset > 0 && !out) ++swingsOut;
                          out = offset > 0;
                      },
                      punch, 1.0f, c.vibrato, c.elasticity);
        // Steps of 0.1 ms, so that the samples come close to the peaks and do not jump over a
        // short return to the start.
        clock.Advance(1.0, 0.0001);
        EXPECT_EQ(value, start);
        EXPECT_LE(highest, 1.0f + 1e-5f);
        EXPECT_GT(highest, 0.8f);
        EXPECT_GE(lowest, c.deepestBack - 1e-5f);
        EXPECT_LE(lowest, c.mustReachBack);
        EXPECT_EQ(swingsOut, c.vibrato);
    }
}

}  // namespace
}  // namespace td
