/*
 * Drives a real maze game through MazeGameRig and checks two listeners attached to it. MazeEvents
 * turns changes of IsActive into started and stopped calls, while MazeExitButtonModel enables
 * itself from the state of the current round and hands a click to that round as an interruption.
 * The tests send the round events by hand and compare the recorded calls straight afterwards, so
 * they rely on changes being delivered synchronously.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "games/maze/MazeEvents.h"
#include "games/maze/MazeExitButtonModel.h"
#include "tests/games/maze/MazeTestSupport.h"

namespace td::testing {
namespace {

TEST(MazeEventsTest, HooksRunOnChangesOnlyNotForTheValueAtBinding) {
    struct Case {
        const char* name;
        bool startBeforeBinding;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"bound while idle", false, {"started", "stopped", "started"}},
        {"bound while running", true, {"stopped", "started"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MazeGameRig rig;
        // Starting first makes IsActive true by the time Bind runs, so this case must record no
        // "started" for the round already under way.
        if (c.startBeforeBinding) rig.Game.StartNewRound(MazeTheme::Water, MazeShape::Rect, 1, 1);
        std::vector<std::string> calls;
        MazeEvents events;
        events.MazeStarted = [&] { calls.push_back("started"); };
        events.MazeStopped = [&] { calls.push_back("stopped"); };
        events.Bind(rig.Game.IsActive());

        if (!c.startBeforeBinding) rig.Game.StartNewRound(MazeTheme::Water, MazeShape::Rect, 1, 1);
        rig.FinishCurrentMaze();  // the next maze keeps the game active: no call
        // The chained maze is still in LevelLoading, where Interrupted would be refused; it has to
        // reach Playing before the exit below can stop the game.
        PlayUntilPlaying(*rig.Current());
        rig.Current()->SendEvent(Event::Interrupted);
        rig.Game.StartNewRound(MazeTheme::Forest, MazeShape::Circle, 1, 1);

        EXPECT_EQ(calls, c.expected);
    }
}

TEST(MazeEventsTest, AnUnsetHookIsSkipped) {
    MazeGameRig rig;
    int started = 0;
    MazeEvents events;
    events.Bind(rig.Game.IsActive());
    events.MazeStarted = [&] { ++started; };  // set after binding; MazeStopped never set

    rig.Game.StartNewRound(MazeTheme::Water, MazeShape::Rect, 1, 1);
    PlayUntilPlaying(*rig.Current());
    EXPECT_NO_THROW(rig.Current()->SendEvent(Event::Interrupted));
    // A count of 1 shows that the hook is looked up when the change arrives, not captured by Bind.
    EXPECT_EQ(started, 1);
}

TEST(MazeExitButtonModelTest, PressableOnlyWhileTheRoundPlaysAndAPressEndsTheGame) {
    MazeGameRig rig;
    MazeExitButtonModel button(rig.Game);
    std::vector<bool> interactable;
    auto sub = button.Interactable().Subscribe([&](bool v) { interactable.push_back(v); });

    EXPECT_NO_THROW(button.Click());  // no round yet
    rig.Game.StartNewRound(MazeTheme::Water, MazeShape::Circle, 1, 1);
    MazeRoundPtr round = rig.Current();
    round->SendEvent(Event::LevelLoaded);
    {
        LogCapture log;
        // The click is passed on even while Interactable is false; it is the round's own state
        // table that rejects it, hence the logged error.
        button.Click();  // refused by the round, which stays where it was
        EXPECT_TRUE(log.Contains("State machine error, state=LevelSetup, trigger=Interrupted"));
        EXPECT_EQ(round->CurrentState().Value(), State::LevelSetup);
    }
    round->SendEvent(Event::LevelIsReady);
    EXPECT_TRUE(button.Interactable().Value());

    button.Click();

    EXPECT_EQ(round->CurrentState().Value(), State::Terminated);
    EXPECT_FALSE(rig.Game.IsActive().Value());
    // The first false is the value heard on subscribing. Starting the round and the refused click
    // add no repeated false, so only entering and leaving Playing show up.
    EXPECT_EQ(interactable, (std::vector<bool>{false, true, false}));
}

TEST(MazeExitButtonModelTest, FollowsEachNewRoundAndNotTheFinishedOne) {
    MazeGameRig rig;
    MazeExitButtonModel button(rig.Game);
    rig.Game.StartNewRound(MazeTheme::Forest, MazeShape::Rect, 1, 2);
    MazeRoundPtr first = rig.Current();
    PlayUntilPlaying(*first);
    EXPECT_TRUE(button.Interactable().Value());
    first->SendEvent(Event::FinishReached);
    EXPECT_FALSE(button.Interactable().Value());
    first->SendEvent(Event::ResultsFinished);

    MazeRoundPtr second = rig.Current();
    ASSERT_NE(second, first);
    PlayUntilPlaying(*second);
    EXPECT_TRUE(button.Interactable().Value());
    // The button must have dropped the first round: a click sent there would be refused and leave
    // the second one in Playing.
    button.Click();
    EXPECT_EQ(second->CurrentState().Value(), State::Terminated);
    EXPECT_EQ(first->CurrentState().Value(), State::Terminated);
    EXPECT_FALSE(button.Interactable().Value());
}

}  // namespace
}  // namespace td::testing
