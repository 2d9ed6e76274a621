/*
 * Checks the state machine of MazeRound against a transition table written out by hand. A round is
 * brought to a state by sending it one of the shared event paths, then an event is sent and the
 * published states, the log and CanInterrupt are compared. Accepted events publish each state they
 * pass through, and refused ones leave the state alone and log one error. Further tests cover
 * events sent from inside a callback, the order of logging and publishing, and a round losing its
 * last owner in the middle of a transition.
 */
#include "games/maze/MazeRound.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/games/maze/MazeTestSupport.h"

namespace td::testing {
namespace {

// Kept by hand: an event added to MazeRound has to be added here too, or the loops below never try
// it.
constexpr Event AllEvents[] = {Event::Starting,        Event::LevelLoaded, Event::LevelIsReady, Event::FinishReached,
                               Event::ResultsFinished, Event::Interrupted, Event::DoTerminate};

// A state in which a round stays until the next event from outside. A null path stands for a fresh
// round that has been sent nothing.
struct RestingState {
    const char* name;
    const std::vector<Event>* path;
};
// Terminated is listed once for each way of reaching it, so that it's shown to refuse all events
// after an exit as well as after results.
const RestingState RestingStates[] = {
    {"Created", nullptr},
    {"LevelLoading", &ToLevelLoading},
    {"LevelSetup", &ToLevelSetup},
    {"Playing", &ToPlaying},
    {"ShowingResults", &ToShowingResults},
    {"Terminated after results", &ToTerminatedByResults},
    {"Terminated after exit", &ToTerminatedByExit},
};

// One accepted transition. The last entry of seen is where the round comes to rest, and the table
// test reads it with back(), so seen must not be empty.
struct Row {
    State from;
    Event event;
    std::vector<State> seen;  // what a subscriber of CurrentState hears, in order
};
// The accepted rows, written out; Completed and Interrupted move on by themselves.
const std::vector<Row> AcceptedRows = {
    {State::Created, Event::Starting, {State::LevelLoading}},
    {State::LevelLoading, Event::LevelLoaded, {State::LevelSetup}},
    {State::LevelSetup, Event::LevelIsReady, {State::Playing}},
    {State::Playing, Event::FinishReached, {State::ShowingResults}},
    {State::Playing, Event::Interrupted, {State::Interrupted, State::Terminated}},
    {State::ShowingResults, Event::ResultsFinished, {State::Completed, State::Terminated}},
};

// A null result means the pair has to be refused, so leaving a row out of the table turns it into
// an expected error.
const Row* FindRow(State from, Event event) {
    for (const Row& row : AcceptedRows)
        if (row.from == from && row.event == event) return &row;
    return nullptr;
}

TEST(MazeRoundTest, EveryStateAndEventPairFollowsTheTableAndEveryOtherPairIsRefusedWithItsNames) {
    for (const RestingState& rest : RestingStates) {
        for (Event event : AllEvents) {
            // Each pair gets a fresh round, because an accepted event would change the starting
            // state of the next one. Seven resting places times seven events give 49 pairs, of
            // which six are accepted.
            MazeRound round("MazeLevel - Water Rect 1");
            if (rest.path) Send(round, *rest.path);
            const State from = round.CurrentState().Value();
            SCOPED_TRACE(fmt::format("{} + {}", rest.name, ToString(event)));

            std::vector<State> seen;
            auto watch = round.CurrentState().AsObservable().Skip(1).Subscribe([&](State s) { seen.push_back(s); });
            // Opened after the path has been sent, so the lines captured come from the tested
            // event alone. The refused branch depends on this, as it compares the complete log.
            LogCapture log;
            EXPECT_NO_THROW(round.SendEvent(event));

            if (const Row* row = FindRow(from, event)) {
                EXPECT_EQ(seen, row->seen);
                EXPECT_EQ(round.CurrentState().Value(), row->seen.back());
                EXPECT_EQ(log.Count(LogLevel::Error), 0u);
            } else {
                EXPECT_TRUE(seen.empty());
                EXPECT_EQ(round.CurrentState().Value(), from);
                const std::string refused =
                    fmt::format("State machine error, state={}, trigger={}", ToString(from), ToString(event));
                EXPECT_EQ(log.Lines(), std::vector<std::string>{refused});
                EXPECT_EQ(log.Count(LogLevel::Error), 1u);
            }
        }
    }
}

TEST(MazeRoundTest, CompletedAndInterruptedTakeOnlyDoTerminate) {
    struct Case {
        std::vector<Event> path;
        State passing;
    };
    const Case cases[] = {{ToTerminatedByResults, State::Completed}, {ToTerminatedByExit, State::Interrupted}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.passing));
        MazeRound round("MazeLevel - Forest Circle 2");
        LogCapture log;
        // Everything but DoTerminate is tried while the round passes through the state.
        auto probe = round.CurrentState().Subscribe([&](State s) {
            if (s != c.passing) return;
            // These events are sent from inside the round's own state callback, while
            // ResultsFinished or Interrupted is still being handled. They must be refused on the
            // spot, before the round sends itself DoTerminate.
            for (Event event : AllEvents)
                if (event != Event::DoTerminate) round.SendEvent(event);
        });
        Send(round, c.path);

        EXPECT_EQ(round.CurrentState().Value(), State::Terminated);
        std::vector<std::string> errors;
        // The log also holds the ordinary transition lines of the whole path, so only the errors
        // are picked out. Six are expected, in the order of AllEvents.
        for (const auto& entry : log.Entries())
            if (entry.level == LogLevel::Error) errors.push_back(entry.text);
        std::vector<std::string> expected;
        for (Event event : AllEvents)
            if (event != Event::DoTerminate)
                expected.push_back(fmt::format("State machine error, state={}, trigger={}", ToString(c.passing),
                                               ToString(event)));
        EXPECT_EQ(errors, expected);
    }
}

TEST(MazeRoundTest, InterruptedDuringLevelSetupIsLoggedAndTheRoundStaysInLevelSetup) {
    MazeRound round("MazeLevel - Water Circle 1");
    Send(round, ToLevelSetup);
    LogCapture log;
    round.SendEvent(Event::Interrupted);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"State machine error, state=LevelSetup, trigger=Interrupted"});
    EXPECT_EQ(round.CurrentState().Value(), State::LevelSetup);
}

TEST(MazeRoundTest, SecondFinishReachedIsAnErrorInShowingResults) {
    MazeRound round("MazeLevel - Water Rect 1");
    Send(round, ToPlaying);
    LogCapture log;
    round.SendEvent(Event::FinishReached);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    round.SendEvent(Event::FinishReached);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("State machine error, state=ShowingResults, trigger=FinishReached"));
    EXPECT_EQ(round.CurrentState().Value(), State::ShowingResults);
}

TEST(MazeRoundTest, CanInterruptIsTrueExactlyWhilePlaying) {
    MazeRound round("MazeLevel - Water Rect 1");
    std::vector<std::pair<State, bool>> seen;
    // CanInterrupt must already match when the state's subscribers hear of it.
    auto watch = round.CurrentState().Subscribe([&](State s) { seen.emplace_back(s, round.CanInterrupt().Value()); });
    Send(round, ToTerminatedByResults);

    MazeRound exited("MazeLevel - Water Rect 2");
    auto watchExited =
        exited.CurrentState().Subscribe([&](State s) { seen.emplace_back(s, exited.CanInterrupt().Value()); });
    Send(exited, ToTerminatedByExit);

    // Both rounds write to the same list: seven entries for the run through results, starting with
    // the Created heard on subscribing, then six for the run through an exit.
    const std::vector<std::pair<State, bool>> expected = {
        {State::Created, false},       {State::LevelLoading, false}, {State::LevelSetup, false},
        {State::Playing, true},        {State::ShowingResults, false}, {State::Completed, false},
        {State::Terminated, false},    {State::Created, false},      {State::LevelLoading, false},
        {State::LevelSetup, false},    {State::Playing, true},       {State::Interrupted, false},
        {State::Terminated, false},
    };
    EXPECT_EQ(seen, expected);
}

TEST(MazeRoundTest, TransitionIsLoggedThenPublishedThenTheDestinationsEntryRuns) {
    MazeRound round("MazeLevel - Forest Rect 4");
    Send(round, ToShowingResults);
    const std::string number = std::to_string(round.Number());
    LogCapture log;
    auto watch = round.CurrentState().AsObservable().Skip(1).Subscribe(
        [](State s) { Log::Info(fmt::format("subscriber saw {}", ToString(s))); });
    round.SendEvent(Event::ResultsFinished);

    // Both log lines of a transition come before its subscribers are told, and the step by
    // DoTerminate begins only after the subscribers of Completed have returned.
    const std::vector<std::string> expected = {
        "Transition FROM=ShowingResults TO=Completed BY=ResultsFinished",
        "ROUND '" + number + "' STATE=Completed",
        "subscriber saw Completed",
        "Transition FROM=Completed TO=Terminated BY=DoTerminate",
        "ROUND '" + number + "' STATE=Terminated",
        "subscriber saw Terminated",
    };
    EXPECT_EQ(log.Lines(), expected);
}

TEST(MazeRoundTest, EachRoundHasItsOwnNumberInTheStateLog) {
    // The capture has to exist before the rounds, because the Created line is logged while a round
    // is being constructed.
    LogCapture log;
    MazeRound first("a");
    MazeRound second("b");
    EXPECT_NE(first.Number(), second.Number());
    EXPECT_TRUE(log.Contains(fmt::format("ROUND '{}' STATE=Created", first.Number())));
    EXPECT_TRUE(log.Contains(fmt::format("ROUND '{}' STATE=Created", second.Number())));
}

TEST(MazeRoundTest, StartsWithItsIdAndTheSpawnPointFarOutsideTheView) {
    MazeRound round("MazeLevel - Water Rect 3");
    EXPECT_EQ(round.Id(), "MazeLevel - Water Rect 3");
    EXPECT_EQ(round.PlayerSpawnPos.Value(), Vec3(500.0f, 0.0f, 0.0f));
    EXPECT_EQ(round.CurrentState().Value(), State::Created);
}

TEST(MazeRoundTest, ARoundWhoseLastOwnerLetsGoOnCompletedStillFinishesItsMove) {
    auto owner = std::make_shared<MazeRound>("MazeLevel - Water Rect 1");
    Send(*owner, ToShowingResults);
    std::weak_ptr<MazeRound> weak = owner;
    // The call below goes through a plain pointer so that the test holds no second owner; owner is
    // the only one until the callback resets it.
    MazeRound* raw = owner.get();
    std::vector<State> seen;
    auto watch = raw->CurrentState().AsObservable().Skip(1).Subscribe([&](State s) {
        seen.push_back(s);
        if (s == State::Completed) owner.reset();  // as the game empties CurrentRound
    });

    // The reset happens in the middle of this call, with the step to Terminated still to come, so
    // something must keep the round alive until SendEvent is done. After it returns, raw must not
    // be used.
    raw->SendEvent(Event::ResultsFinished);

    EXPECT_EQ(seen, (std::vector<State>{State::Completed, State::Terminated}));
    // Whatever kept the round alive during the call must let go again, or finished rounds would
    // pile up.
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace td::testing
