/*
 * Checks the basket game that runs beside a maze: its score, the counter that shows it, when the
 * basket hides and fades in, how it follows the finger, and the results popup. The tests move a
 * maze round through its states by sending events, and the basket parts react to those changes.
 * Delays run on a virtual clock, which is advanced to just before and just after each moment. The
 * popup closes the circle: hiding it ends the round, and the next one begins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scheduler.h"
#include "games/maze/BasketLogic.h"
#include "games/maze/BasketModel.h"
#include "tests/games/maze/MazeTestSupport.h"

namespace td::testing {
namespace {

// A maze game with its basket game, on the virtual clock.
struct BasketRig : MazeGameRig {
    FrameScheduler Clock;
    BasketModel Basket{Game};

    // Runs the collect command once per catch, the same way in for each point the tests score.
    void Catch(int times) {
        for (int i = 0; i < times; ++i) Basket.Collected.Execute();
    }
    // Needs a round to have been started. It first brings that round to the playing state and then
    // reports the finish.
    void ReachFinish() {
        PlayUntilPlaying(*Current());
        Current()->SendEvent(Event::FinishReached);
    }
};

TEST(BasketModelTest, CountsCatchesOfOneMazeAndKeepsThemThroughItsResults) {
    BasketRig rig;
    EXPECT_EQ(rig.Basket.TotalScore().Value(), 0);
    rig.Game.StartNewRound(MazeTheme::Water, MazeShape::Rect, 1, 3);
    rig.ReachFinish();
    rig.Catch(3);
    EXPECT_EQ(rig.Basket.TotalScore().Value(), 3);

    std::vector<int> scores;
    // Subscribing delivers the current value, 3, at once. Skip(1) drops it, so the list holds only
    // changes made from here on.
    auto sub = rig.Basket.TotalScore().AsObservable().Skip(1).Subscribe([&](int s) { scores.push_back(s); });
    rig.Current()->SendEvent(Event::ResultsFinished);

    EXPECT_EQ(scores, std::vector<int>{0});  // reset once by the empty value; the new round finds it at 0
    EXPECT_EQ(rig.Basket.TotalScore().Value(), 0);
    rig.Catch(1);
    EXPECT_EQ(rig.Basket.TotalScore().Value(), 1);
}

TEST(BasketModelTest, EveryPublishedRoundResetsTheScore) {
    BasketRig rig;
    // The score counts even with no round, so the first round has something to reset.
    rig.Catch(2);  // before any maze
    rig.Game.StartNewRound(MazeTheme::Forest, MazeShape::Rect, 1, 1);
    EXPECT_EQ(rig.Basket.TotalScore().Value(), 0);
    rig.Catch(2);
    // The running round is neither finished nor ended first; publishing a new one must be enough
    // to clear the score.
    rig.Game.StartNewRound(MazeTheme::Forest, MazeShape::Rect, 1, 1);  // straight from the menu again
    EXPECT_EQ(rig.Basket.TotalScore().Value(), 0);
}

TEST(BasketScorePanelModelTest, HiddenAtZeroShownWithTheCountFromTheFirstCatch) {
    BasketRig rig;
    BasketScorePanelModel panel(rig.Basket);
    std::vector<std::string> shown;
    // Subscribed after the panel, so it reads the panel once it has followed each score.
    auto sub = rig.Basket.TotalScore().Subscribe([&] {
        // Records text and visibility together, so a moment in which they disagree would show up
        // in the list.
        shown.push_back(panel.Text().Value() + (panel.Shown().Value() ? " shown" : " hidden"));
    });
    // The score is already 0 here, so the reset adds no entry; the single leading "0 hidden" comes
    // from subscribing.
    rig.Game.StartNewRound(MazeTheme::Water, MazeShape::Circle, 1, 1);
    rig.ReachFinish();
    rig.Catch(2);
    rig.Current()->SendEvent(Event::ResultsFinished);  // the next maze hides the counter

    EXPECT_EQ(shown, (std::vector<std::string>{"0 hidden", "1 shown", "2 shown", "0 hidden"}));
    EXPECT_FALSE(panel.Shown().Value());
}

TEST(BasketVisibilityTest, HiddenAtLevelSetupAndFadedInOneSecondAfterTheFinish) {
    BasketRig rig;
    BasketVisibility visibility(rig.Game, rig.Clock);
    std::vector<std::string> calls;
    auto hide = visibility.HideRequested().Subscribe([&] { calls.push_back("hide"); });
    auto fade = visibility.FadeInRequested().Subscribe([&] { calls.push_back("fade"); });

    rig.Game.StartNewRound(MazeTheme::Water, MazeShape::Rect, 1, 1);
    EXPECT_TRUE(calls.empty());  // LevelLoading: not yet
    rig.Current()->SendEvent(Event::LevelLoaded);
    EXPECT_EQ(calls.size(), 1u);
    rig.Current()->SendEvent(Event::LevelIsReady);
    rig.Current()->SendEvent(Event::FinishReached);
    // 0.99 s and then 1.01 s after the finish put the one-second delay between the two checks.
    rig.Clock.Advance(0.99);
    EXPECT_EQ(calls.size(), 1u);
    rig.Clock.Advance(0.02);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], "fade");

    // A long wait before the next maze: the final count of 3 stands for hide, fade, hide, so the
    // fade must not repeat in these 10 s.
    rig.Clock.Advance(10.0);
    rig.Current()->SendEvent(Event::ResultsFinished);
    rig.Current()->SendEvent(Event::LevelLoaded);  // the next maze hides it again
    EXPECT_EQ(calls.size(), 3u);
}

TEST(BasketVisibilityTest, ANewRoundDropsThePendingFadeOfThePreviousOne) {
    BasketRig rig;
    BasketVisibility visibility(rig.Game, rig.Clock);
    int fades = 0;
    auto fade = visibility.FadeInRequested().Subscribe([&] { ++fades; });
    rig.Game.StartNewRound(MazeTheme::Forest, MazeShape::Circle, 1, 1);
    rig.ReachFinish();
    rig.Clock.Advance(0.5);
    rig.Current()->SendEvent(Event::ResultsFinished);  // before the fade was due
    // Brings the clock to 2.5 s after the finish, well past the 1 s mark at which the dropped fade
    // would have fired.
    rig.Clock.Advance(2.0);
    EXPECT_EQ(fades, 0);
}

// The basket is built with its fixed height of -3.5. While dragged it takes only x from the
// pointer, so (2.5, 100, 7) becomes (2.5, -3.5, 0). Before the drag begins and after it ends,
// there is no position at all.
TEST(BasketDragTest, FollowsTheFingerSidewaysOnlyAndOnlyWhileDragged) {
    BasketDrag drag(-3.5f);
    EXPECT_EQ(drag.Drag(Vec3(1, 2, 0)), std::nullopt);
    drag.BeginDrag();
    const Vec3 moves[] = {{1.0f, 2.0f, 0.0f}, {-4.0f, -9.0f, 0.0f}, {2.5f, 100.0f, 7.0f}};
    for (const Vec3& pointer : moves) {
        SCOPED_TRACE(pointer.y);
        EXPECT_EQ(drag.Drag(pointer), Vec3(pointer.x, -3.5f, 0.0f));
    }
    drag.EndDrag();
    EXPECT_EQ(drag.Drag(Vec3(9, 9, 0)), std::nullopt);
}

// The results popup as the results sequence shows it: 10 s after the chest, with the maze in ShowingResults.
struct PopupRig : BasketRig {
    std::vector<std::string> Spoken;
    // Captures this, so the rig must stay where it was constructed; a copy's function would still
    // write to the first rig's list.
    MazeBasketResultPopupModel::SpeakFn Speak = [this](const std::string& text) { Spoken.push_back(text); };

    PopupRig() {
        Game.StartNewRound(MazeTheme::Water, MazeShape::Rect, 1, 2);
        ReachFinish();
    }
};

TEST(MazeBasketResultPopupModelTest, ShowsAndSaysTheCount) {
    struct Case {
        int catches;
        const char* said;
    };
    const Case cases[] = {{0, "0"}, {2, "2"}, {12, "12"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        PopupRig rig;
        rig.Catch(c.catches);
        MazeBasketResultPopupModel popup(rig.Game, rig.Basket, rig.Clock, rig.Speak);
        EXPECT_EQ(popup.ScoreText(), c.said);
        // 0.49 s and then 0.51 s in total put the half-second delay before speaking between the
        // two checks.
        rig.Clock.Advance(0.49);
        EXPECT_TRUE(rig.Spoken.empty());
        rig.Clock.Advance(0.02);
        EXPECT_EQ(rig.Spoken, std::vector<std::string>{c.said});
    }
}

// The shown text is fixed when the popup is built, at 2. The spoken number is read when the half
// second is up, and by then the catch made at 0.3 s has raised it to 3.
TEST(MazeBasketResultPopupModelTest, ALateCatchIsSaidButNotShown) {
    PopupRig rig;
    rig.Catch(2);
    MazeBasketResultPopupModel popup(rig.Game, rig.Basket, rig.Clock, rig.Speak);
    rig.Clock.Advance(0.3);
    rig.Catch(1);
    rig.Clock.Advance(0.3);
    EXPECT_EQ(popup.ScoreText(), "2");
    EXPECT_EQ(rig.Spoken, std::vector<std::string>{"3"});
}

TEST(MazeBasketResultPopupModelTest, APopupClosedBeforeItSpeaksSaysNothing) {
    PopupRig rig;
    {
        // The inner block destroys the popup at 0.2 s, before its half second is up, and the clock
        // then runs on to 1.2 s. The pending speech must go with the popup.
        MazeBasketResultPopupModel popup(rig.Game, rig.Basket, rig.Clock, rig.Speak);
        rig.Clock.Advance(0.2);
    }
    rig.Clock.Advance(1.0);
    EXPECT_TRUE(rig.Spoken.empty());
}

TEST(MazeBasketResultPopupModelTest, HidingEndsTheMazeOnceAndTheNextMazeBegins) {
    PopupRig rig;
    // Kept in its own pointer because Current() moves on to the next round once this one ends.
    MazeRoundPtr round = rig.Current();
    MazeBasketResultPopupModel popup(rig.Game, rig.Basket, rig.Clock, rig.Speak);
    // Installed before the calls so that an error logged by the repeated one is caught.
    LogCapture log;

    popup.OnHidingStarted();
    popup.OnHidingStarted();  // hiding is seen on more than one frame

    EXPECT_EQ(round->CurrentState().Value(), State::Terminated);
    // One round from the rig's constructor and one that follows the hide. If the second call ended
    // a round too, there would be a third.
    ASSERT_EQ(rig.Made.size(), 2u);
    EXPECT_EQ(rig.Current(), rig.Made[1]);
    EXPECT_EQ(rig.Current()->CurrentState().Value(), State::LevelLoading);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace td::testing
