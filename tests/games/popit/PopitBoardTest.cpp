/*
 * Checks the pop-it board in three layers: a bubble's side and shape animation, the input that
 * turns pointer hits into pops and turns the board over, and the rotator that maps a finger
 * position to a tilt. Time moves only when a test ticks or advances its FrameScheduler, so the
 * expected values follow from the durations given. The input's orientation combines a base angle
 * for the side facing the player with the rotator's tilt.
 */
#include "games/popit/PopitBoard.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Log.h"

namespace td::testing {
namespace {

constexpr double Frame = 1.0 / 60.0;

// Compares raw numbers per axis, so an equivalent angle such as 270 for -90 fails.
void ExpectVec3Near(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// A three-bubble board on a 200 x 100 tilt area with its pivot at the centre.
struct BoardRig {
    // Declared first because the bubbles and Input are built on it and must be destroyed before
    // it.
    FrameScheduler Clock;
    std::array<int, 3> Pops{};
    // Held by pointer so that a bubble keeps its address as the vector grows, since Input is
    // handed a reference to it.
    std::vector<std::unique_ptr<PopitButton>> Bubbles;
    // The last two numbers are the largest tilts: 30 degrees about x at the top or bottom edge, 20
    // about z at the left or right.
    PopitRotator Rotator{Rect{-100.0f, -50.0f, 200.0f, 100.0f}, 30.0f, 20.0f};
    PopitInput Input{Clock, Rotator};

    BoardRig() {
        for (int i = 0; i < 3; ++i) {
            Bubbles.push_back(std::make_unique<PopitButton>(Clock, PopitButton::DefaultTimeToSwitch,
                                                            [this, i] { ++Pops[static_cast<size_t>(i)]; }));
            Input.AddButton(i, *Bubbles.back());
        }
    }
    PopitButton& Bubble(int id) { return *Bubbles[static_cast<size_t>(id)]; }
    // Reports one hit per frame and then ticks; an empty id means the finger is over nothing.
    void Hold(std::optional<std::int32_t> id, int frames) {
        for (int f = 0; f < frames; ++f) {
            Input.OnPointerHit(id);
            Clock.Tick(Frame);
        }
    }
    void TurnOver() {
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(Input.ClickRotate());
        Clock.Advance(PopitInput::TurnSeconds + Frame);
    }
};

TEST(PopitButtonTest, TogglingFlipsTheSideAndAnimatesTheShapeOverTimeToSwitch) {
    FrameScheduler clock;
    int pops = 0;
    // With 0.3 seconds per switch, 0.15 gives weight 50. On the way back, 0.075 is a quarter of
    // the time, so the weight falls from 100 to 75. The side itself flips at once, without waiting
    // for the shape.
    PopitButton bubble(clock, 0.3f, [&] { ++pops; });
    EXPECT_EQ(bubble.CurrentSide(), 0);
    EXPECT_EQ(bubble.OtherSide(), 1);

    bubble.Toggle();
    EXPECT_EQ(bubble.CurrentSide(), 1);
    EXPECT_EQ(bubble.OtherSide(), 0);
    EXPECT_EQ(pops, 1);
    clock.Tick(0.15);
    EXPECT_NEAR(bubble.BlendWeight(), 50.0f, 1e-3f);
    clock.Tick(0.15);
    EXPECT_FLOAT_EQ(bubble.BlendWeight(), 100.0f);
    EXPECT_FALSE(bubble.IsAnimating());

    bubble.Toggle();
    EXPECT_EQ(bubble.CurrentSide(), 0);
    clock.Tick(0.075);
    EXPECT_NEAR(bubble.BlendWeight(), 75.0f, 1e-3f);
    clock.Advance(0.3);
    EXPECT_FLOAT_EQ(bubble.BlendWeight(), 0.0f);
}

TEST(PopitButtonTest, APopDuringAPopRestartsFromTheEndOfTheShapesSide) {
    FrameScheduler clock;
    PopitButton bubble(clock);
    bubble.Toggle();
    clock.Tick(0.1);  // weight about 33, above zero: the next pop runs 100 -> 0
    bubble.Toggle();
    // The weight jumps from about 33 to 100 inside Toggle, before another tick.
    EXPECT_FLOAT_EQ(bubble.BlendWeight(), 100.0f);
    clock.Advance(0.3);
    EXPECT_FLOAT_EQ(bubble.BlendWeight(), 0.0f);
}

TEST(PopitButtonTest, ANegativeDurationFromTheSceneIsLoggedAndReplacedByTheDefault) {
    LogCapture log;
    FrameScheduler clock;
    PopitButton bubble(clock, -1.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    bubble.Toggle();
    clock.Tick(0.15);
    EXPECT_NEAR(bubble.BlendWeight(), 50.0f, 1e-3f);
}

TEST(PopitInputTest, AFingerRestingOnABubblePopsItOnce) {
    BoardRig rig;
    // Thirty frames last half a second, longer than the shape animation, so the end of the
    // animation must not allow a second pop.
    rig.Hold(1, 30);
    EXPECT_EQ(rig.Pops, (std::array<int, 3>{0, 1, 0}));
    EXPECT_EQ(rig.Bubble(1).CurrentSide(), 1);
}

TEST(PopitInputTest, ASlidingFingerPopsEachFacingBubbleItPasses) {
    BoardRig rig;
    const std::optional<std::int32_t> path[] = {0, 0, std::nullopt, 2, 2, 7, 0};  // 7: a collider with no bubble
    for (auto hit : path) rig.Hold(hit, 1);
    // Bubble 0 pops on the first hit and bubble 2 on the fourth. The repeats, the gap and id 7 add
    // nothing, and the final return to 0 finds it already popped.
    EXPECT_EQ(rig.Pops, (std::array<int, 3>{1, 0, 1}));
}

TEST(PopitInputTest, OnlyBubblesPoppedFromTheOtherSideCanBePushedBackAfterTurningOver) {
    BoardRig rig;
    rig.Hold(0, 1);
    rig.Hold(1, 1);
    rig.Hold(0, 1);  // already popped: faces away until the board turns
    EXPECT_EQ(rig.Pops, (std::array<int, 3>{1, 1, 0}));

    // Bubbles 0 and 1 are now on side 1 and match the turned board, while bubble 2 is still on
    // side 0 and ignores the finger. Pushing the first two back puts all three on side 0, so
    // bubble 2 can pop only after the next turn.
    rig.TurnOver();
    EXPECT_EQ(rig.Input.Side(), 1);
    EXPECT_EQ(rig.Input.OtherSide(), 0);
    for (int id = 0; id < 3; ++id) rig.Hold(id, 2);
    EXPECT_EQ(rig.Pops, (std::array<int, 3>{2, 2, 0}));
    for (int id = 0; id < 3; ++id) EXPECT_EQ(rig.Bubble(id).CurrentSide(), 0);

    rig.TurnOver();
    rig.Hold(2, 1);
    EXPECT_EQ(rig.Pops, (std::array<int, 3>{2, 2, 1}));
}

TEST(PopitInputTest, TurningOverTakesPointEightSecondsAndBlocksASecondPress) {
    BoardRig rig;
    ExpectVec3Near(rig.Input.Orientation().Value(), {-90.0f, 0.0f, 0.0f});

    ASSERT_TRUE(rig.Input.ClickRotate());
    EXPECT_FALSE(rig.Input.RotateInteractable().Value());
    rig.Clock.Advance(0.4);
    EXPECT_FALSE(rig.Input.ClickRotate());
    // The side has already changed in mid-turn, and the refused press has not flipped it back.
    EXPECT_EQ(rig.Input.Side(), 1);
    EXPECT_NEAR(std::abs(rig.Input.Orientation().Value().x), 0.0f, 1e-2f);  // half way round

    // This reaches 0.79 seconds, just short of the end; the next step passes it at 0.81.
    rig.Clock.Advance(0.39);
    EXPECT_FALSE(rig.Input.RotateInteractable().Value());
    rig.Clock.Advance(0.02);
    EXPECT_TRUE(rig.Input.RotateInteractable().Value());
    ExpectVec3Near(rig.Input.Orientation().Value(), {90.0f, 0.0f, 0.0f});

    ASSERT_TRUE(rig.Input.ClickRotate());
    rig.Clock.Advance(0.81);
    EXPECT_EQ(rig.Input.Side(), 0);
    ExpectVec3Near(rig.Input.Orientation().Value(), {-90.0f, 0.0f, 0.0f});
}

TEST(PopitInputTest, TurningOverFromATiltTakesTheShortWayAndResetsTheTilt) {
    BoardRig rig;
    rig.Rotator.OnPointerDown();
    rig.Rotator.Frame(Vec2{100.0f, 50.0f});
    rig.Rotator.OnPointerUp();
    ExpectVec3Near(rig.Input.Orientation().Value(), {-60.0f, 0.0f, 20.0f});

    std::vector<Vec3> seen;
    // Subscribed after the tilt, so the bounds below judge the turn alone. The long way round
    // would run from -60 down to -270.
    auto sub = rig.Input.Orientation().Subscribe([&](const Vec3& v) { seen.push_back(v); });
    rig.TurnOver();
    ExpectVec3Near(rig.Input.Orientation().Value(), {90.0f, 0.0f, 0.0f});
    // -60 -> 90 the short way is 150 degrees up through 0, never below -60.
    for (const Vec3& v : seen) {
        EXPECT_GE(v.x, -60.0f - 1e-3f);
        EXPECT_LE(v.x, 90.0f + 1e-3f);
    }
}

// Height drives x and sideways position drives z, each in proportion to the distance from the
// centre. On side 1, a point 50 of 100 to the right gives z 20 * 0.5 = 10 and leaves x at its base
// of 90.
TEST(PopitRotatorTest, TheFingerPositionMapsToTiltsAroundTheSideBase) {
    struct Case {
        const char* name;
        Vec2 point;
        bool turned;
        Vec3 orientation;
    };
    const Case cases[] = {
        {"centre, side 0", {0.0f, 0.0f}, false, {-90.0f, 0.0f, 0.0f}},
        {"centre, side 1", {0.0f, 0.0f}, true, {90.0f, 0.0f, 0.0f}},
        {"top right corner", {100.0f, 50.0f}, false, {-60.0f, 0.0f, 20.0f}},
        {"bottom left corner", {-100.0f, -50.0f}, false, {-120.0f, 0.0f, -20.0f}},
        {"half way right, side 1", {50.0f, 0.0f}, true, {90.0f, 0.0f, 10.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardRig rig;
        if (c.turned) rig.TurnOver();
        rig.Rotator.OnPointerDown();
        rig.Rotator.Frame(c.point);
        ExpectVec3Near(rig.Input.Orientation().Value(), c.orientation);
    }
}

TEST(PopitRotatorTest, PublishesOnlyWhileMovingAndInsideTheRectangle) {
    PopitRotator rotator(Rect{-100.0f, -50.0f, 200.0f, 100.0f}, 30.0f, 20.0f);
    std::vector<Vec3> published;
    auto sub = rotator.RotationOccured().Subscribe([&](const Vec3& v) { published.push_back(v); });

    rotator.Frame(Vec2{10.0f, 10.0f});  // not pressed
    rotator.OnPointerDown();
    EXPECT_TRUE(rotator.Moving());
    rotator.Frame(Vec2{101.0f, 0.0f});  // outside
    rotator.Frame(std::nullopt);        // no local point
    rotator.Frame(Vec2{0.0f, 25.0f});
    rotator.OnPointerUp();
    EXPECT_FALSE(rotator.Moving());
    rotator.Frame(Vec2{0.0f, 25.0f});

    // Stops the test here if nothing was published, as indexing an empty vector is undefined.
    ASSERT_EQ(published.size(), 1u);
    // The rotator publishes the bare tilt without the side's base angle: 25 of 50 upwards gives
    // half of 30.
    ExpectVec3Near(published[0], {15.0f, 0.0f, 0.0f});
}

TEST(PopitRotatorTest, TheTiltStaysWhereTheFingerLeftIt) {
    BoardRig rig;
    rig.Rotator.OnPointerDown();
    rig.Rotator.Frame(Vec2{50.0f, 0.0f});
    rig.Rotator.OnPointerUp();
    // Two idle seconds would expose any drift back to the centre.
    rig.Clock.Advance(2.0);
    ExpectVec3Near(rig.Input.Orientation().Value(), {-90.0f, 0.0f, 10.0f});
}

}  // namespace
}  // namespace td::testing
