// The board driven by touches through a real input router on screen coordinates: drags onto
// zones, wrong and right drops, and a whole round to the next.
#include <gtest/gtest.h>

#include "games/puzzle/views/BoardGeometry.h"
#include "tests/games/puzzle/views/PuzzleViewsTestSupport.h"

namespace td {
namespace {

using Mode = DropZoneModel::DropZoneMode;

// Adds counts of judged drops to the shared screen fixture, and helpers that give positions in
// screen pixels, the space in which the fingers move.
class BoardInputTest : public testing::PuzzleScreenTest {
protected:
    BoardInputTest() {
        s += bus.Subscribe<CorrectAnswerSignal>([this] {
            ++correct;
            // Keeps the time of the latest right drop, from which the clearing of the board and
            // the next round are measured.
            lastCorrectAt = clock.Now();
        });
        s += bus.Subscribe<IncorrectAnswerSignal>([this] { ++incorrect; });
    }
    Vec2 ElementCentre() { return ScreenRect(*screen.draggable).Center(); }
    Vec2 ZoneCentre(const PuzzleScreen::Zone& zone) { return ScreenRect(*zone.node).Center(); }
    // Gives the first zone that holds another element, so a drop there is wrong in a Shadows game.
    // The reference points into screen.zones. The final return is for the case that no zone
    // differs, which four different elements rule out.
    const PuzzleScreen::Zone& OtherZoneThan(const GameElementModelPtr& element) const {
        for (auto& zone : screen.zones)
            if (zone.model->GameEllement.Value() != element) return zone;
        return screen.zones[0];
    }

    int correct = 0, incorrect = 0;
    double lastCorrectAt = -1;
    Subscriptions s;
};

TEST_F(BoardInputTest, AWholeRoundPlayedWithAFingerChainsTheNextRound) {
    Start("element_set_4", GameType::Shadows);
    for (int drop = 0; drop < 4; ++drop) {
        SCOPED_TRACE(drop);
        Run(1.7);  // the element comes 1.6 s after its main element was chosen
        ASSERT_TRUE(screen.draggableImage->enabled);
        // Copied before the drag, because a right drop makes the round move on to its next
        // element.
        const auto main = round.CurrentMainElement();
        const auto* zone = ZoneHolding(main);
        ASSERT_TRUE(zone);
        DragOnScreen(ElementCentre(), ZoneCentre(*zone));
        EXPECT_EQ(correct, drop + 1);
        EXPECT_EQ(zone->model->Mode.Value(), Mode::Solved);
        EXPECT_FALSE(screen.draggableImage->enabled) << "a right answer takes the element away at once";
        // The draggable's home is anchored position zero, and a right drop puts it back there at
        // once, without a flight.
        EXPECT_EQ(screen.draggable->RequireComponent<RectTransform>().anchoredPosition, (Vec2{})) << "back home";
    }
    // On its way a finger may cross other zones: those drops are judged wrong and change nothing.
    EXPECT_EQ(correct, 4);

    const double last = lastCorrectAt;
    // Stops 0.05 s short of the 5 s mark by taking off the time already spent. If the last drag
    // ended 0.3 s after the drop was judged, this runs 4.65 s. The 0.1 s that follows then crosses
    // the mark.
    Run(5.0 - (clock.Now() - last) - 0.05);
    for (auto& zone : screen.zones) EXPECT_EQ(zone.model->Mode.Value(), Mode::Solved);
    Run(0.1);
    for (auto& zone : screen.zones)
        EXPECT_EQ(zone.model->Mode.Value(), Mode::Hidden) << "cleared 5 s after the last drop";
    // Counted again from the last drop, so the small steps above do not add up to an error.
    Run(6.0 - (clock.Now() - last) + 0.01);
    EXPECT_EQ(screen.zones[0].model->Mode.Value(), Mode::Shown) << "the next round starts 6 s after the last drop";
    EXPECT_TRUE(canvasNode->ActiveSelf());
}

TEST_F(BoardInputTest, AWrongZoneIsJudgedThenAnotherInTheSameDragIsToo) {
    Start("element_set_2", GameType::Shadows);
    Run(1.7);
    const auto main = round.CurrentMainElement();
    const auto& wrong = OtherZoneThan(main);
    const auto* right = ZoneHolding(main);
    const Vec2 start = ElementCentre();
    input.PointerDown(1, start);
    Frame();
    // The finger covers the way in 15 steps with a frame after each, so zones it crosses can be
    // noticed. At i = 15 the fraction is 1, which puts it right on the zone's centre.
    for (int i = 1; i <= 15; ++i) {
        input.PointerMove(1, Lerp(start, ZoneCentre(wrong), i / 15.0f));
        Frame();
    }
    EXPECT_GE(incorrect, 1) << "the wrong zone (and any crossed on the way) judged";
    EXPECT_TRUE(draggable.IsReady().Value()) << "a wrong drop makes the element ready again";
    EXPECT_TRUE(screen.draggableImage->enabled);
    // The second leg starts where the first ended and the finger stays down. The right zone is
    // therefore judged within the same drag, without a new pick-up.
    const Vec2 over = ZoneCentre(wrong);
    for (int i = 1; i <= 15; ++i) {
        input.PointerMove(1, Lerp(over, ZoneCentre(*right), i / 15.0f));
        Frame();
    }
    EXPECT_EQ(correct, 1);
    input.PointerUp(1, ZoneCentre(*right));
    Frame();
    // The drop was already judged while the finger moved; lifting it just ends the drag.
    EXPECT_FALSE(draggable.Dragged.Value());
}

TEST_F(BoardInputTest, ALetGoElementGoesHomeInAThirdOfASecond) {
    Start("element_set_2", GameType::Shadows);
    Run(1.7);
    auto& rect = screen.draggable->RequireComponent<RectTransform>();
    const Vec2 start = ElementCentre();
    // Screen y grows downwards, so taking 150 away moves the finger up.
    const Vec2 free{start.x, start.y - 150};  // up between the columns, over no zone
    DragOnScreen(start, free);
    EXPECT_GT((rect.anchoredPosition - Vec2{}).Length(), 50.0f) << "still on its way back";
    // Just longer than the 0.3 s flight, after which the position must be exactly home and not
    // merely near it.
    Run(0.31);
    EXPECT_EQ(rect.anchoredPosition, (Vec2{})) << "home within 0.3 s";
    EXPECT_EQ(correct + incorrect, 0);
}

TEST_F(BoardInputTest, TouchingAZoneWhileTheElementIsNotReadyDoesNothing) {
    int reached = 0;
    auto count = draggable.ReachedObservable().Subscribe([&] { ++reached; });
    Start("element_set_2", GameType::Shadows);
    // The element comes at 1.6 s, so at 1 s it is not ready yet.
    Run(1.0);
    ASSERT_FALSE(draggable.IsReady().Value()) << "ready only once the element has come";
    // Calls the presenter directly, which leaves the input router out and tests the readiness
    // check alone.
    screen.draggablePresenter->OnCollisionEnter(*screen.zones[0].node);
    EXPECT_EQ(reached, 0);
    // Brings the time to 1.7 s, after the element has come. The same call is now reported, whether
    // or not the zone is the right one.
    Run(0.7);
    screen.draggablePresenter->OnCollisionEnter(*screen.zones[0].node);
    EXPECT_EQ(reached, 1);
}

TEST_F(BoardInputTest, ATapWithoutADragLetsTheElementGoAgain) {
    Start("element_set_2", GameType::Shadows);
    Run(1.7);
    const Vec2 at = ElementCentre();
    input.PointerDown(1, at);
    Frame();
    // Pressing alone already marks the element as held, so lifting must undo it even though no
    // move came between.
    EXPECT_TRUE(draggable.Dragged.Value());
    input.PointerUp(1, at);
    Frame();
    EXPECT_FALSE(draggable.Dragged.Value());
    // A normal drag after the tap must end released too, so the tap has left no hold behind.
    DragOnScreen(at, {at.x, at.y - 60});
    EXPECT_FALSE(draggable.Dragged.Value());
}

// A child taps the element as it flies home from a wrong zone, or grabs it back and drags on.
TEST_F(BoardInputTest, AnElementCaughtOnItsWayHomeIsNeitherParkedNorJudgedAgain) {
    Start("element_set_2", GameType::Shadows);
    Run(1.7);
    const auto& wrong = OtherZoneThan(round.CurrentMainElement());
    const Vec2 home = ElementCentre();
    // Both passes play in one round. The first ends with the element home again, so the same home
    // point serves as the start of the second.
    for (bool dragOn : {false, true}) {
        SCOPED_TRACE(dragOn ? "grabbed back and dragged" : "tapped");
        DragOnScreen(home, ZoneCentre(wrong));
        // Taken after the first drop, since the way to the zone may cross others that are judged
        // too. From here on the count must not grow.
        const int judged = incorrect;
        ASSERT_GE(judged, 1);
        const Vec2 caught = ElementCentre();
        ASSERT_GT((caught - home).Length(), 50.0f) << "still on its way back";
        // Another pointer id than the fixture's earlier touches use, so this is a new finger
        // catching the element in flight.
        input.PointerDown(2, caught);
        Frame();
        // Holds the element for a while without moving. A flight that went on under the finger
        // would carry it away from the caught point.
        Run(0.2);
        const Vec2 nudged = caught + Vec2{0, 20};  // still over the zone it is leaving
        if (dragOn) {
            for (int i = 1; i <= 10; ++i) {
                input.PointerMove(2, Lerp(caught, nudged, i / 10.0f));
                Frame();
            }
        }
        input.PointerUp(2, dragOn ? nudged : caught);
        Frame();
        EXPECT_EQ(incorrect, judged) << "the zone it was leaving is not judged twice";
        EXPECT_FALSE(draggable.Dragged.Value());
        // Letting go must start a new flight home; without it the element would stay parked where
        // it was caught.
        Run(0.31);
        EXPECT_EQ(screen.draggable->RequireComponent<RectTransform>().anchoredPosition, (Vec2{})) << "home again";
    }
}

}  // namespace
}  // namespace td

namespace td {
namespace {

TEST_F(BoardInputTest, TheBoardFitsEveryScreenFromFourThirdsToTwentyOneNinths) {
    Start("element_set_2", GameType::Shadows);
    // The widths over heights run from 1024 / 768 = 1.33 to 2520 / 1080 = 2.33.
    const Vec2 screens[] = {{1024, 768}, {1280, 800}, {1920, 1080}, {2520, 1080}};
    auto& canvas = canvasNode->RequireComponent<Canvas>();
    for (const Vec2 size : screens) {
        SCOPED_TRACE(fmt::format("{}x{}", size.x, size.y));
        LayoutCanvases(scene, size);
        auto rectOf = [&](Node& n) { return ScreenRectOf(n.RequireComponent<RectTransform>(), canvas); };
        // The order counts below: the element is at 0, the home button at 1 and the zones from 2
        // on.
        std::vector<Rect> parts{rectOf(*screen.draggable), rectOf(*screen.ExitButtonNode())};
        for (auto& zone : screen.zones) parts.push_back(rectOf(*zone.node));
        // 120 canvas units turned into pixels of this screen, so the least touch width scales with
        // the layout.
        const float touch = 120 * canvas.scaleFactor;
        for (size_t i = 0; i < parts.size(); ++i) {
            const Rect& r = parts[i];
            EXPECT_GE(r.w, touch - 0.5f) << i;
            // Parts keep 4% of the screen free at each edge, with half a pixel allowed for
            // rounding. At 1920x1080 that means x from 76.8 to 1843.2 and y from 43.2 to 1036.8.
            EXPECT_GE(r.x, size.x * 0.04f - 0.5f) << i;
            EXPECT_GE(r.y, size.y * 0.04f - 0.5f) << i;
            EXPECT_LE(r.x + r.w, size.x * 0.96f + 0.5f) << i;
            EXPECT_LE(r.y + r.h, size.y * 0.96f + 0.5f) << i;
            // Starting at i + 1 compares each pair once and never a part with itself.
            for (size_t j = i + 1; j < parts.size(); ++j) EXPECT_FALSE(Overlaps(r, parts[j])) << i << " and " << j;
        }
        // Columns: the first two zones on the left half, the other two on the right.
        for (size_t z = 0; z < PuzzleScreen::ZoneCount; ++z)
            EXPECT_EQ(parts[2 + z].Center().x < size.x / 2, screen.zones[z].side == DropZoneSideType::Left) << z;
    }
}

}  // namespace
}  // namespace td
