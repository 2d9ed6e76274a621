/*
 * Checks the order in which NumbersGame changes its state and tells others about it. The tests
 * call Run() and Stop() on a real game over a signal bus, and subscribers note what they see at
 * the moment they are called. That catches a wrong order which a look at the final values would
 * miss.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/GameSignals.h"
#include "engine/core/Log.h"
#include "games/numbers/NumbersGame.h"
#include "tests/common/GameSignalBus.h"

namespace td::testing {
namespace {

struct NumbersGameRig {
    DeclaredSignalBus Bus;
    NumbersGame Game{Bus};
};

TEST(NumbersGame, RunPublishesTheRoundThenSignalsThenLogs) {
    NumbersGameRig rig;
    LogCapture log;
    std::vector<std::string> seen;
    auto active = rig.Game.IsActive().Subscribe([&](bool on) { seen.push_back(on ? "active" : "inactive"); });
    auto round = rig.Game.CurrentRound().Subscribe([&](const NumbersGame::RoundPtr& r) {
        seen.push_back(r ? "round" : "no round");
    });
    auto started = rig.Bus.Subscribe<RoundStartedSignal>([&](const RoundStartedSignal& s) {
        EXPECT_EQ(s.Title, RoundTitle::NumbersLearningBoxes);
        EXPECT_FALSE(log.Contains("Learning game started 'CalcImages'")) << "the log line comes last";
        seen.push_back("signal");
    });
    // Values pushed while subscribing are dropped, so the list compared below holds just what Run
    // causes.
    seen.clear();

    rig.Game.Run().Execute(NumberLearningGame::CalcImages);

    EXPECT_EQ(seen, (std::vector<std::string>{"active", "round", "signal"}));
    EXPECT_TRUE(log.Contains("Learning game started 'CalcImages'"));
    EXPECT_TRUE(rig.Game.IsActive().Value());
    EXPECT_NE(rig.Game.CurrentRound().Value(), nullptr);
}

TEST(NumbersGame, StopTurnsInactiveBeforeEmptyingTheRound) {
    NumbersGameRig rig;
    rig.Game.Run().Execute(NumberLearningGame::CalcImages);
    bool roundWhenInactive = false;
    auto active = rig.Game.IsActive().Subscribe([&](bool on) {
        // The round is read inside the callback; reading it after Stop would show null whichever
        // change came first.
        if (!on) roundWhenInactive = rig.Game.CurrentRound().Value() != nullptr;
    });

    rig.Game.Stop();

    EXPECT_TRUE(roundWhenInactive);
    EXPECT_FALSE(rig.Game.IsActive().Value());
    EXPECT_EQ(rig.Game.CurrentRound().Value(), nullptr);
}

TEST(NumbersGame, GameSubscriptionRunsBeforeLaterSubscribers) {
    NumbersGameRig rig;
    bool activeWhenHeard = false;
    // This subscription is made after the game's construction, so it hears true only if the game's
    // own handler ran before it.
    auto later = rig.Game.Run().Subscribe([&] { activeWhenHeard = rig.Game.IsActive().Value(); });

    StartNumbersLearningGameButton button(rig.Game, NumberLearningGame::CalcImages);
    button.Click();

    EXPECT_TRUE(activeWhenHeard);
}

TEST(NumbersGame, DisposedGameNoLongerStarts) {
    NumbersGameRig rig;
    rig.Game.Dispose();

    rig.Game.Run().Execute(NumberLearningGame::CalcImages);

    EXPECT_FALSE(rig.Game.IsActive().Value());
    EXPECT_EQ(rig.Game.CurrentRound().Value(), nullptr);
}

}  // namespace
}  // namespace td::testing
