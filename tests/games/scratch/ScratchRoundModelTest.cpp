/*
 * Runs a scratch round model against a hand-stepped clock and checks what it announces. Rounds
 * begin through StartRound and end through NotifyRoundFinished, or through a GameInterruptedSignal
 * fired on the same bus the model announces on. Time moves only when a test calls Advance, so the
 * times of the signals can be compared exactly.
 */
#include <gtest/gtest.h>

#include <map>

#include "games/scratch/ScratchRoundModel.h"
#include "tests/common/Elements.h"
#include "tests/common/GameSignalBus.h"

namespace td {
namespace {

using testing::MakeElement;

class ScratchRoundTest : public ::testing::Test {
protected:
    FrameScheduler clock;
    Random random{5};
    testing::DeclaredSignalBus bus;
    ScratchRoundModel round{bus, random, clock};
};

TEST_F(ScratchRoundTest, AnnouncesTheWholeSetAndPicksEachElementAlike) {
    std::vector<GameElementModelPtr> set = {MakeElement("a"), MakeElement("b"), MakeElement("c")};
    std::vector<RoundStartingSignal> starts;
    auto s = bus.Subscribe<RoundStartingSignal>([&](const RoundStartingSignal& sig) { starts.push_back(sig); });
    std::map<std::string, int> picks;
    int notices = 0;
    auto c = round.CurrentElement().Subscribe([&](const GameElementModelPtr& e) {
        // A null current element is not a pick, so it stays out of the tally.
        if (e) ++notices;
    });
    for (int i = 0; i < 3000; ++i) {
        // New models each round, as the session makes them.
        std::vector<GameElementModelPtr> fresh = {MakeElement("a"), MakeElement("b"), MakeElement("c")};
        round.StartRound(GameType::ScratchPictureDrawing, fresh);
        ++picks[round.CurrentElement().Value()->Id()];
    }
    EXPECT_EQ(notices, 3000);  // even when the same picture comes again
    // Each picture has a chance of 1 in 3, so 3000 rounds give about 1000 each with a standard
    // deviation near 26. A margin of 150 is wide, and the fixed seed repeats the same picks.
    for (auto& [id, n] : picks) EXPECT_NEAR(n, 1000, 150) << id;
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.back().RoundItems.size(), 3u);
    EXPECT_EQ(starts.back().HalfModeActiveSides, nullptr);
}

// The first finish, at 0, would bring the later signals at 4 and 5. The second, at 2, announces
// the results again and moves them to 2 + 4 = 6 and 2 + 5 = 7.
TEST_F(ScratchRoundTest, ASecondFinishWithinFiveSecondsRestartsTheTimetable) {
    std::vector<std::pair<std::string, double>> seen;
    auto a = bus.Subscribe<StartShowingRoundResultsSignal>([&] { seen.emplace_back("results", clock.Now()); });
    auto b = bus.Subscribe<RoundResultsShownSignal>([&] { seen.emplace_back("shown", clock.Now()); });
    auto c = bus.Subscribe<RoundFinishedSignal>([&] { seen.emplace_back("finished", clock.Now()); });
    round.StartRound(GameType::ScratchPictureDrawing, {MakeElement("a")});
    round.NotifyRoundFinished.Execute();
    clock.Advance(2.0);
    round.NotifyRoundFinished.Execute();
    clock.Advance(10.0);
    using P = std::pair<std::string, double>;
    EXPECT_EQ(seen, (std::vector<P>{{"results", 0.0}, {"results", 2.0}, {"shown", 6.0}, {"finished", 7.0}}));
}

TEST_F(ScratchRoundTest, AStoppedGameTakesItsPendingResultsAlong) {
    int finished = 0;
    auto s = bus.Subscribe<RoundFinishedSignal>([&] { ++finished; });
    round.StartRound(GameType::ScratchPictureDrawing, {MakeElement("a")});
    round.NotifyRoundFinished.Execute();
    clock.Advance(1.0);
    bus.Fire(GameInterruptedSignal{});
    // Runs to 11 s, well past the 5 s at which this round would have finished.
    clock.Advance(10.0);
    EXPECT_EQ(finished, 0);
}

TEST_F(ScratchRoundTest, AnEmptySetStartsNothing) {
    LogCapture log;
    int starts = 0;
    auto s = bus.Subscribe<RoundStartingSignal>([&] { ++starts; });
    round.StartRound(GameType::ScratchPictureDrawing, {});
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace td
