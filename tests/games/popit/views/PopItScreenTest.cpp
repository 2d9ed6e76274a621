/*
 * Drives the whole pop-it screen with pointer events on a virtual clock, then checks which bubbles
 * are pushed, which cues were played and how the board stands. Tests build a PopItScreenRig, start
 * a game by board type, and aim at bubbles through the camera, so drawing and hit testing must
 * agree. Pushed() shows the state that is left, while CueCount() shows how often something
 * happened since the rig was built. Pushes and turns take time, so the clock is advanced past them
 * before settled values are read.
 */
#include "games/popit/views/PopItScreen.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/common/ScreenLayout.h"
#include "tests/games/popit/views/PopItViewsTestSupport.h"

namespace td::testing {
namespace {

using Indices = std::vector<size_t>;

// Where a board-space point of the shown board lands on screen, straight from the camera.
Vec2 OnScreen(const PopItScreenRig& rig, Vec2 boardPoint) {
    // The point goes from board to world to pixels within the view. The view's own corner is added
    // last, since the camera knows only the view's size.
    const Rect view = ScreenRectOfNode(*rig.Screen.boardNode);
    const Vec3 world = rig.Board().BoardTransform().TransformPoint({boardPoint.x, boardPoint.y, 0});
    return rig.Screen.view->camera.WorldToScreen(world, {view.w, view.h}) + Vec2{view.x, view.y};
}

// The way the front face points in the world: z is near 1 towards the child and near -1 when
// turned over, while x and y show the lean.
Vec3 FaceNormal(const PopItScreenRig& rig) { return rig.Board().BoardTransform().rotation.Rotate({0, 0, 1}); }

TEST(PopItScreenTest, ATouchPushesTheBubbleUnderTheFingerAndNothingElse) {
    // Board points are in the board's own units (bubbles 1 apart, rows from the top, the middle at 0).
    enum class Space { Board, Screen, TiltPad };
    struct Case {
        const char* name;
        const char* type;
        Space space;
        // Board units or screen pixels, depending on space. TiltPad ignores it and taps the middle
        // of the pad.
        Vec2 at;
        Indices pushed;
    };
    // On the rect an index is row * 6 + column, with x starting at -2.5 and y at 2: (2.5, -2) is
    // row 4, column 5, so 4 * 6 + 5 = 29. On the hexagon the middle row follows 4 + 5 + 6 = 15
    // bubbles and starts at x = -3, so (0, 0) is 15 + 3 = 18.
    const Case cases[] = {
        {"rect, top left bubble", "rect", Space::Board, {-2.5f, 2}, {0}},
        {"rect, bottom right bubble", "rect", Space::Board, {2.5f, -2}, {29}},
        {"rect, near a dome's edge", "rect", Space::Board, {-0.5f - 0.38f, 0}, {14}},
        {"rect, the gap between two bubbles", "rect", Space::Board, {0, 0}, {}},
        {"rect, the plate's rim beyond the top row", "rect", Space::Board, {-2.5f, 2.68f}, {}},
        {"rect, the sky above the board", "rect", Space::Screen, {640, 30}, {}},
        {"rect, the tilt pad", "rect", Space::TiltPad, {}, {}},
        {"hexagon, the middle", "hexagon", Space::Board, {0, 0}, {18}},
        {"hexagon, the right corner bubble", "hexagon", Space::Board, {3, 0}, {21}},
        {"hexagon, the top row's left end", "hexagon", Space::Board, {-1.5f, 3 * 0.866f}, {0}},
        {"hexagon, outside a cut corner", "hexagon", Space::Board, {-3.6f, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopItScreenRig rig;
        rig.Start(c.type);
        rig.Tap(c.space == Space::Board    ? OnScreen(rig, c.at)
                : c.space == Space::Screen ? c.at
                                           : rig.Screen.TiltAreaRect().Center());
        // One frame more than the push takes, so the blend weights have reached their ends.
        rig.Clock.Advance(PopitButton::DefaultTimeToSwitch + PopItFrame);
        EXPECT_EQ(rig.Pushed(), c.pushed);
        EXPECT_EQ(rig.CueCount(PopitCues::Pop), static_cast<int>(c.pushed.size()));
        for (size_t i : c.pushed) {
            EXPECT_FLOAT_EQ(rig.Board().FrontRenderer(i).blendWeight, 1.0f);  // the dome is a dip now
            EXPECT_FLOAT_EQ(rig.Board().BackRenderer(i).blendWeight, 0.0f);   // and stands up behind
        }
    }
}

// On a phone the menu's tap lands where a bubble will be; it lifts once the board is shown.
TEST(PopItScreenTest, TheTapThatOpenedTheGamePushesNoBubble) {
    // The position is needed before the rig under test has a board, so a separate rig is laid out
    // just to find it.
    Vec2 bubble;
    {
        PopItScreenRig layout;
        layout.Start("rect");
        bubble = OnScreen(layout, {-2.5f, 2});
    }
    PopItScreenRig rig;
    // The finger goes down before the board exists and lifts a frame after it is shown. Neither
    // half of that touch may count as a push.
    rig.Router.PointerDown(1, bubble);
    rig.Start("rect");
    rig.Frame();
    rig.Router.PointerUp(1, bubble);
    rig.Frames(2);
    rig.Clock.Advance(PopitButton::DefaultTimeToSwitch + PopItFrame);
    EXPECT_EQ(rig.Pushed(), Indices{});
    rig.Tap(bubble);
    rig.Clock.Advance(PopitButton::DefaultTimeToSwitch + PopItFrame);
    EXPECT_EQ(rig.Pushed(), Indices{0}) << "the next tap pushes it";
}

TEST(PopItScreenTest, ASlidingFingerPopsEachBubbleItPassesExactlyOnce) {
    struct Case {
        const char* name;
        const char* type;
        size_t from, to;
        Indices pushed;
    };
    // Stepping down one row and right one column adds 7 to the index, hence 0, 7, 14, 21, 28. The
    // diagonal passes about 0.71 from the neighbouring bubbles' middles, beyond the reach of domes
    // that stand 1 apart without touching.
    const Case cases[] = {
        {"rect, along the middle row", "rect", 12, 17, {12, 13, 14, 15, 16, 17}},
        {"rect, corner to corner of a square", "rect", 0, 28, {0, 7, 14, 21, 28}},
        {"hexagon, the long middle row", "hexagon", 15, 21, {15, 16, 17, 18, 19, 20, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopItScreenRig rig;
        rig.Start(c.type);
        const Vec2 from = rig.Bubble(c.from), to = rig.Bubble(c.to);
        rig.Router.PointerDown(1, from);
        rig.Frame();
        // Forty steps keep each move short: the rect's row is 5 units long, so the finger goes
        // 0.125 a frame and cannot jump over a bubble.
        for (int i = 1; i <= 40; ++i) {
            rig.Router.PointerMove(1, Lerp(from, to, static_cast<float>(i) / 40));
            rig.Frame();
        }
        rig.Frames(30);  // resting on the last bubble
        rig.Router.PointerUp(1, to);
        rig.Frame();
        EXPECT_EQ(rig.Pushed(), c.pushed);
        EXPECT_EQ(rig.CueCount(PopitCues::Pop), static_cast<int>(c.pushed.size()));

        // Back the other way: they face away from the child now, so nothing pops again.
        rig.Slide(to, from, 40);
        EXPECT_EQ(rig.Pushed(), c.pushed);
        EXPECT_EQ(rig.CueCount(PopitCues::Pop), static_cast<int>(c.pushed.size()));
        EXPECT_EQ(rig.CueCount(PopitCues::PushBack), 0);
    }
}

TEST(PopItScreenTest, TurningOverShowsThePushedBubblesAndOnlyThoseCanBePushedBack) {
    PopItScreenRig rig;
    rig.Start("rect");
    rig.Tap(rig.Bubble(0));
    rig.Tap(rig.Bubble(7));
    const Vec2 topLeft = rig.Bubble(0);
    const Vec2 button = rig.CentreOf(*rig.Screen.TurnOverButtonNode());

    rig.Tap(button);
    EXPECT_EQ(rig.CueCount(PopitCues::Turn), 1);
    auto& turn = rig.Screen.TurnOverButtonNode()->RequireComponent<Button>();
    EXPECT_FALSE(turn.Interactable());
    // The turn is still running here, so the second tap meets a button that takes no input.
    rig.Clock.Advance(0.3);
    rig.Tap(button);  // while it turns: ignored
    EXPECT_EQ(rig.CueCount(PopitCues::Turn), 1);
    rig.Clock.Advance(PopitInput::TurnSeconds);
    // Advancing the clock does not lay out the canvases as Frame() does, so this comes before any
    // screen position is read.
    rig.Layout();
    EXPECT_TRUE(turn.Interactable());
    EXPECT_EQ(rig.Board().Input().Side(), 1);
    EXPECT_FALSE(rig.Board().FrontFacesCamera());
    EXPECT_NEAR(FaceNormal(rig).z, -1.0f, 1e-3f);

    // Turned about its width: the top left bubble is at the bottom left now.
    const Vec2 flipped = rig.Bubble(0);
    // Turning about the width keeps left at left and swaps top and bottom. Screen y grows
    // downwards, so bubble 0 now has a larger y than bubble 29.
    EXPECT_NEAR(flipped.x, topLeft.x, 40.0f);
    EXPECT_GT(flipped.y, rig.Bubble(29).y);
    // From behind, only a pushed bubble stands up as a dome. Bubble 0 was pushed and bubble 1 was
    // not.
    EXPECT_TRUE(rig.Screen.IsBubblePushable(0));
    EXPECT_FALSE(rig.Screen.IsBubblePushable(1));

    rig.Tap(rig.Bubble(1));  // never pushed: a dip from this side
    rig.Tap(rig.Bubble(0));
    rig.Clock.Advance(PopitButton::DefaultTimeToSwitch + PopItFrame);
    EXPECT_EQ(rig.Pushed(), Indices{7});
    EXPECT_EQ(rig.CueCount(PopitCues::PushBack), 1);
    // Still the two pops from the start: pushing back plays its own cue.
    EXPECT_EQ(rig.CueCount(PopitCues::Pop), 2);
    EXPECT_FLOAT_EQ(rig.Board().BackRenderer(0).blendWeight, 1.0f);  // pushed back in behind
    EXPECT_FLOAT_EQ(rig.Board().FrontRenderer(0).blendWeight, 0.0f);

    // Round again: the bubble pushed back can be pushed from the front once more.
    rig.Tap(button);
    rig.Clock.Advance(PopitInput::TurnSeconds + PopItFrame);
    rig.Layout();
    EXPECT_TRUE(rig.Board().FrontFacesCamera());
    rig.Tap(rig.Bubble(0));
    EXPECT_EQ(rig.Pushed(), (Indices{0, 7}));
}

TEST(PopItScreenTest, DraggingOnTheTiltPadLeansTheBoardTowardsTheFinger) {
    struct Case {
        const char* name;
        Vec2 offset;  // of the pad's half size, screen directions (y down)
        // Expected signs of the face normal's x and y. World y points up, so a finger moved up the
        // screen, with a negative offset, gives 1.
        int leansX, leansY;
    };
    const Case cases[] = {
        {"up", {0, -0.8f}, 0, 1},
        {"right", {0.8f, 0}, 1, 0},
        {"down and left", {-0.6f, 0.6f}, -1, -1},
        {"back to the middle", {0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopItScreenRig rig;
        rig.Start("hexagon");
        const Rect pad = rig.Screen.TiltAreaRect();
        const Vec2 centre = pad.Center(), target = centre + Vec2{c.offset.x * pad.w / 2, c.offset.y * pad.h / 2};
        // The press starts 30 pixels below the middle, so even the case that ends in the middle
        // has a drag to undo.
        rig.Router.PointerDown(1, centre + Vec2{0, 30});
        rig.Frame();
        rig.Router.PointerMove(1, target);
        rig.Frames(2);
        rig.Router.PointerUp(1, target);
        rig.Frames(30);  // the tilt stays where the finger left it

        const Vec3 n = FaceNormal(rig);
        // Values within 0.05 of zero count as no lean, so rounding does not turn into a direction.
        auto sign = [](float v) { return v > 0.05f ? 1 : v < -0.05f ? -1 : 0; };
        EXPECT_EQ(sign(n.x), c.leansX) << n.x;
        EXPECT_EQ(sign(n.y), c.leansY) << n.y;
        // A z above 0.7 keeps the lean under about 46 degrees.
        EXPECT_GT(n.z, 0.7f);
        // The knob sits towards the finger too.
        const Vec2 knob = ScreenRectOfNode(*rig.Screen.tiltArea->FindChild("Knob")).Center() - centre;
        EXPECT_EQ(sign(knob.x), c.leansX);
        EXPECT_EQ(sign(-knob.y), c.leansY);

        // The rays follow the leaning board: a tap on a bubble where it is drawn now pushes it.
        rig.Tap(rig.Bubble(6));
        EXPECT_EQ(rig.Pushed(), Indices{6});
    }
}

TEST(PopItScreenTest, APressOffThePadDoesNotTilt) {
    PopItScreenRig rig;
    rig.Start("rect");
    const Rect pad = rig.Screen.TiltAreaRect();
    rig.Router.PointerDown(1, {pad.x - 30, pad.y + pad.h - 20});  // beside the pad, then into it
    rig.Frame();
    // This is 0.8 of the pad's half width, the same spot that leans the board right when the press
    // begins on the pad. Where the press began decides whether it tilts.
    rig.Router.PointerMove(1, pad.Center() + Vec2{pad.w * 0.4f, 0});
    rig.Frames(3);
    rig.Router.PointerUp(1, pad.Center());
    rig.Frame();
    EXPECT_NEAR(FaceNormal(rig).x, 0.0f, 1e-4f);
    EXPECT_NEAR(FaceNormal(rig).z, 1.0f, 1e-4f);
}

TEST(PopItScreenTest, TheScreenShowsOnlyTheRoundsBoardWhileTheGameRuns) {
    PopItScreenRig rig;
    EXPECT_FALSE(rig.Screen.root->ActiveSelf());
    EXPECT_EQ(rig.Screen.BubbleCount(), 0u);
    EXPECT_EQ(rig.Screen.BubbleOnScreen(0), std::nullopt);

    struct Case {
        const char* type;
        PopItBoardView* shown;
        PopItBoardView* hidden;
        size_t bubbles;
    };
    // Both rounds run on the same rig, so the second start has to swap the boards rather than just
    // show one.
    const Case cases[] = {
        {"hexagon", rig.Screen.hexBoard, rig.Screen.rectBoard, 37},
        {"rect", rig.Screen.rectBoard, rig.Screen.hexBoard, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        rig.Start(c.type);
        EXPECT_TRUE(rig.Screen.root->ActiveInHierarchy());
        EXPECT_EQ(rig.Screen.ShownBoard(), c.shown);
        EXPECT_TRUE(c.shown->GetNode().ActiveSelf());
        EXPECT_FALSE(c.hidden->GetNode().ActiveSelf());
        EXPECT_EQ(rig.Screen.BubbleCount(), c.bubbles);
        // The view draws the shown board's shadow, plate bands and the bubbles facing the child.
        std::vector<Geometry> out;
        // Rendering is done for the counts it leaves in Stats(); the geometry itself is not looked
        // at.
        rig.Screen.view->Render(ScreenRectOfNode(*rig.Screen.boardNode), out);
        const size_t shadowAndPlate = 1 + c.shown->PlateRenderers().size();
        // One renderer for each bubble, although each has a front and a back one. With a band per
        // row the hexagon comes to 37 + 1 + 7 = 45.
        EXPECT_EQ(rig.Screen.view->Stats().renderers, static_cast<int>(c.bubbles + shadowAndPlate));
        for (size_t i = 0; i < c.bubbles; ++i) {
            auto at = rig.Screen.BubbleOnScreen(i);
            ASSERT_TRUE(at.has_value()) << i;
            EXPECT_TRUE(ScreenRectOfNode(*rig.Screen.boardNode).Contains(*at));
            // Clear of the buttons, so a touch for a bubble never lands on one.
            for (Node* control : {rig.Screen.tiltArea, rig.Screen.turnOver, rig.Screen.exit})
                EXPECT_FALSE(ScreenRectOfNode(*control).Contains(*at)) << control->Name() << " over bubble " << i;
        }
        rig.Tap(rig.CentreOf(*rig.Screen.ExitButtonNode()));
        EXPECT_FALSE(rig.Game.IsActive().Value());
        EXPECT_FALSE(rig.Screen.root->ActiveSelf());
        EXPECT_EQ(rig.Screen.ShownBoard(), nullptr);
    }
}

// A bubble's whole cell (bubbles stand 1 apart), not just its middle, keeps clear of every button.
TEST(PopItScreenTest, EveryBubbleLiesOnScreenAndClearOfTheButtons) {
    for (Vec2 window : ChildWindowSizes) {
        for (const char* type : {"rect", "hexagon"}) {
            SCOPED_TRACE(fmt::format("{}x{}, {}", window.x, window.y, type));
            PopItScreenRig rig(window);
            rig.Start(type);
            rig.Frame();  // the first frame fits the camera to the laid-out view
            const Rect view = ScreenRectOfNode(*rig.Screen.boardNode);
            const Transform3d& board = rig.Board().BoardTransform();
            // Half a cell along the board's own axes, turned into world directions, so the corners
            // follow the board however it stands.
            const Vec3 across = board.TransformDirection({0.5f, 0, 0}), up = board.TransformDirection({0, 0.5f, 0});
            for (size_t i = 0; i < rig.Screen.BubbleCount(); ++i) {
                const Vec3 centre = rig.Board().BubbleFaceCentre(i);
                // The box starts inside out, and each projected corner widens it. All four are
                // needed because the camera may draw the square cell as an uneven shape.
                float left = window.x, top = window.y, right = 0, bottom = 0;
                for (Vec3 corner : {centre - across - up, centre + across - up, centre - across + up, centre + across + up}) {
                    const Vec2 at = rig.Screen.view->camera.WorldToScreen(corner, {view.w, view.h}) + Vec2{view.x, view.y};
                    left = std::min(left, at.x), right = std::max(right, at.x);
                    top = std::min(top, at.y), bottom = std::max(bottom, at.y);
                }
                const Rect cell{left, top, right - left, bottom - top};
                EXPECT_TRUE(Inside(cell, window)) << "bubble " << i << " at " << left << "," << top;
                for (Node* control : {rig.Screen.tiltArea, rig.Screen.turnOver, rig.Screen.exit})
                    EXPECT_FALSE(Overlap(ScreenRectOfNode(*control), cell)) << control->Name() << " over bubble " << i;
            }
        }
    }
}

TEST(PopItScreenTest, ExitEndsTheGameAndTheBoardWaitsAsItWasLeft) {
    PopItScreenRig rig;
    rig.Start("rect");
    EXPECT_FALSE(rig.MusicOn.Value());
    rig.Tap(rig.Bubble(3));
    // Read while the board is still shown, because Bubble() asserts once the screen is gone.
    const Vec2 bubble4 = rig.Bubble(4);

    rig.Tap(rig.CentreOf(*rig.Screen.ExitButtonNode()));
    EXPECT_FALSE(rig.Game.IsActive().Value());
    EXPECT_TRUE(rig.MusicOn.Value());
    // The screen is gone: touches where the board was pop nothing.
    rig.Tap(bubble4);
    // Starting the same type again shows bubble 3 still pushed and bubble 4 untouched. The pop
    // count stays at 1, so bringing the board back plays no cue.
    rig.Start("rect");
    EXPECT_EQ(rig.Pushed(), Indices{3});
    EXPECT_EQ(rig.CueCount(PopitCues::Pop), 1);
}

}  // namespace
}  // namespace td::testing
