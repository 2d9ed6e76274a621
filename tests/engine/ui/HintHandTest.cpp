/*
 * Checks the hint hand at two levels: the gesture, which gives a position and a pressed state for
 * any time, and the hand, which plays a gesture on a canvas. Gestures are sampled frame by frame
 * to find where the fingertip lands, lifts and travels. The hand is stepped by explicit updates,
 * then checked for what it shows, what it carries, the trail it leaves and whether input still
 * passes through it. Positions are in pixels on a 1280 by 800 screen.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Input.h"
#include "engine/ui/HintHand.h"

namespace td {
namespace {

constexpr double Frame = 1.0 / 60;

struct Contact {
    std::vector<Vec2> downs, ups;  // where the fingertip lands and lifts, in order
    std::vector<Vec2> pressedPath;
};

// Finds landings and lifts by comparing each sample with the one before. The loop runs one frame
// past the end so that a lift close to the end is not missed.
Contact Sample(const HintGesture& g) {
    Contact c;
    bool was = false;
    for (double t = 0; t <= g.Seconds() + Frame; t += Frame) {
        const bool pressed = g.PressedAt(t);
        if (pressed && !was) c.downs.push_back(g.At(t));
        // The first sample after a lift can be almost a frame late, so the fingertip must be
        // nearly still as it lifts to stay within the 1 px tolerance used below.
        if (!pressed && was) c.ups.push_back(g.At(t));
        if (pressed) c.pressedPath.push_back(g.At(t));
        was = pressed;
    }
    return c;
}

void ExpectNear(const std::vector<Vec2>& got, const std::vector<Vec2>& want, const char* what) {
    // A failed ASSERT leaves only this helper, not the calling test. It is needed here because the
    // loop indexes both vectors by the size of the first.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_LT((got[i] - want[i]).Length(), 1.0f) << what << " " << i;
}

TEST(HintGestureTest, TheFingertipLandsAndLiftsWhereEachMoveDoes) {
    const Vec2 a{100, 600}, b{100, 200}, c{700, 200};
    struct Case {
        const char* name;
        HintGesture gesture;
        std::vector<Vec2> downs, ups;
    };
    // For the rub, the cover spans x from 100 to 500 and y from 100 to 300, so its middle line is
    // y = 200. The press starts and ends at x = 220, which is 30% of the width.
    const Case cases[] = {
        {"drag: picked up at the element, let go on the zone", HintGesture::Drag({a, b, c}), {a}, {c}},
        {"taps: down and up on each point in turn", HintGesture::Taps({a, c}), {a, c}, {a, c}},
        {"rub: one long press", HintGesture::Rub({100, 100, 400, 200}), {{220, 200}}, {{220, 200}}},
        {"trace: pressed from the first point to the last", HintGesture::Trace({a, b, c}), {a}, {c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_LT((k.gesture.At(0) - k.gesture.steps.front().at).Length(), 0.01f) << "it appears at its first point";
        EXPECT_FALSE(k.gesture.PressedAt(0)) << "it arrives before it presses";
        EXPECT_FALSE(k.gesture.PressedAt(k.gesture.Seconds())) << "it lifts before it goes";
        auto contact = Sample(k.gesture);
        ExpectNear(contact.downs, k.downs, "downs");
        ExpectNear(contact.ups, k.ups, "ups");
    }
}

TEST(HintGestureTest, ARubSweepsAcrossTheMiddleOfTheCover) {
    auto contact = Sample(HintGesture::Rub({100, 100, 400, 200}));
    // Starting values beyond any real coordinate, so the first sample replaces both.
    float left = 1e9f, right = -1e9f;
    for (Vec2 p : contact.pressedPath) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        EXPECT_FLOAT_EQ(p.y, 200);
    }
    // The sweep runs from 30% to 70% of the 400 px width: 100 + 120 = 220 and 100 + 280 = 380. The
    // 1 px allowance covers turning points that fall between two samples.
    EXPECT_NEAR(left, 220, 1);
    EXPECT_NEAR(right, 380, 1);
}

TEST(HintGestureTest, ADragFollowsItsRouteAroundTheCorner) {
    // Up the middle, then across: it never cuts the corner over another zone.
    auto contact = Sample(HintGesture::Drag({{100, 600}, {100, 200}, {700, 200}}));
    // Each point must lie on one of the two legs, x = 100 or y = 200. A straight line from the
    // first point to the last would pass through (400, 400), which is on neither.
    for (Vec2 p : contact.pressedPath) EXPECT_TRUE(std::abs(p.x - 100) < 0.5f || std::abs(p.y - 200) < 0.5f) << p.x << "," << p.y;
}

// Puts a screen-sized button under the hand, so a hit test or click in the middle of the screen
// shows whether the hand lets input through. The hand's node is created after the button's, which
// places it in front.
struct HandFixture : ::testing::Test {
    HandFixture() {
        root.AddComponent<Canvas>().sortOrder = 0;
        root.AddComponent<RectTransform>();
        auto& under = CreateAnchoredChild(root, "Under", {1280, 800}, {0.5f, 0.5f});
        AddImage(under, nullptr, Color::White(), true);
        button = &under.AddComponent<Button>();
        hand = &HintHand::Build(CreateStretchedChild(root, "Hint"));
        input.SetScreenSize({1280, 800});
        LayoutCanvases(root, {1280, 800});
    }
    // Steps only the hand, in whole frames, and continues from wherever it is; it does not restart
    // the gesture. The time played can exceed the request by part of a frame.
    void Play(double seconds) {
        for (double t = 0; t < seconds; t += Frame) hand->Update(Frame);
    }
    Node root{"Canvas"};
    InputRouter input{root};
    Button* button = nullptr;
    HintHand* hand = nullptr;
};

TEST_F(HandFixture, TheHandFollowsItsGestureAndGoesWhenItEnds) {
    EXPECT_FALSE(hand->Visible());
    auto gesture = HintGesture::Taps({{300, 400}, {900, 500}});
    hand->Play(gesture);
    // The first step brings the hand to the first point, so 0.05 s after it the fingertip is
    // pressed there.
    Play(gesture.steps[0].seconds + 0.05);
    EXPECT_TRUE(hand->Visible());
    EXPECT_TRUE(hand->Pressed());
    EXPECT_LT((hand->FingertipOnScreen() - Vec2{300, 400}).Length(), 1.0f);
    // A further full gesture length on top of the time already played is certain to run past the
    // end. Playing stops there, but the hand stays visible until its fade is over.
    Play(gesture.Seconds());
    EXPECT_FALSE(hand->Playing());
    Play(HintHand::FadeSeconds + 0.05);
    EXPECT_FALSE(hand->Visible()) << "it fades out after the gesture";
}

TEST_F(HandFixture, ThePressedHandTakesNoPressFromTheGameBelow) {
    hand->Play(HintGesture::Taps({{640, 400}}));
    Play(0.6);
    ASSERT_TRUE(hand->Visible());
    EXPECT_EQ(input.HitTest({640, 400}), button) << "a child's tap through the hand reaches the game";
    int clicks = 0;
    // Counts real clicks on the button while the hand acts out its tap, since passing the hit test
    // alone would not rule out that the hand triggers one.
    auto counting = button->onClick.Subscribe([&] { ++clicks; });
    Play(3);
    EXPECT_EQ(clicks, 0) << "the hand shows the tap without making it";
}

TEST_F(HandFixture, ADragCarriesAFaintCopyOfTheElementOnlyWhilePressed) {
    auto gesture = HintGesture::Drag({{200, 600}, {200, 200}, {900, 200}});
    gesture.carried = std::make_shared<Sprite>();
    gesture.carriedSize = {160, 120};
    hand->Play(gesture);
    // At 0.3 s the hand has not pressed yet. The next call brings the total to 1.5 s, which is in
    // the middle of the drag.
    Play(0.3);
    EXPECT_EQ(hand->Carried(), nullptr) << "not before it picks the element up";
    Play(1.2);
    ASSERT_TRUE(hand->Pressed());
    ASSERT_NE(hand->Carried(), nullptr);
    EXPECT_EQ(hand->Carried()->sprite, gesture.carried);
    EXPECT_LT(hand->Carried()->color.a, 1.0f) << "a copy, never mistaken for the element itself";
    EXPECT_FALSE(hand->Carried()->raycastTarget);
    // The copy has moved with the hand since the fixture's layout, so layout runs again before its
    // screen rectangle is read.
    LayoutCanvases(root, {1280, 800});
    const Rect r = ScreenRectOf(hand->Carried()->GetNode().RequireComponent<RectTransform>(), root.RequireComponent<Canvas>());
    EXPECT_LT((r.Center() - hand->FingertipOnScreen()).Length(), 1.0f) << "it rides under the fingertip";
    EXPECT_NEAR(r.w, 160, 1);
    // Subtracts the 1.5 s already played and stops 0.6 s before the end, when the finger has
    // lifted but the gesture is not over.
    Play(gesture.Seconds() - 1.5 - 0.6);
    EXPECT_FALSE(hand->Pressed());
    EXPECT_EQ(hand->Carried(), nullptr) << "let go on the zone";
}

TEST_F(HandFixture, ATraceLeavesDotsAlongTheWayItPressed) {
    const Vec2 a{200, 600}, b{200, 300}, c{700, 300};
    hand->Play(HintGesture::Trace({a, b, c}));
    // Stops half a second before the end, while the trail can still be read. The second, identical
    // gesture is built only to ask for its length.
    Play(HintGesture::Trace({a, b, c}).Seconds() - 0.5);
    auto dots = hand->TrailOnScreen();
    // The way is 300 px up plus 500 px across. At a dot every 30 px that is about 26 dots, so 10
    // is a loose lower limit.
    ASSERT_GE(dots.size(), 10u) << "800 px of way, a dot every 30";
    EXPECT_LT((dots.front() - a).Length(), 1.0f) << "from where it pressed";
    // The way need not be a whole number of spacings, so the last dot may fall short of the end by
    // up to one spacing.
    EXPECT_LT((dots.back() - c).Length(), HintHand::TrailSpacing + 1) << "to where it lifted";
    for (size_t i = 0; i < dots.size(); ++i) {
        EXPECT_TRUE(std::abs(dots[i].x - 200) < 1 || std::abs(dots[i].y - 300) < 1) << "on the way, not across the corner";
        if (i > 0) {
            // The distance is measured straight from dot to dot, so it must hold across the corner
            // as well, where the straight line is shorter than the way. The 0.01 allows for float
            // rounding.
            EXPECT_GE((dots[i] - dots[i - 1]).Length(), HintHand::TrailSpacing - 0.01f);
        }
    }

    hand->Play(HintGesture::Taps({{640, 400}}));
    Play(1);
    EXPECT_TRUE(hand->TrailOnScreen().empty()) << "a new gesture starts clean; a tap draws no way";
}

TEST_F(HandFixture, HidingAtOnceLeavesNothingOnScreen) {
    hand->Play(HintGesture::Drag({{100, 100}, {600, 600}}));
    Play(1);
    hand->Hide(false);
    EXPECT_FALSE(hand->Visible());
    // Updates go on after the hide, so a gesture that was still playing would bring the hand back
    // here.
    Play(1);
    EXPECT_FALSE(hand->Visible()) << "a hidden hand stays hidden until played again";
}

}  // namespace
}  // namespace td
