/*
 * Runs RoundStateMachine on a five-state toy round to check what it logs, what it publishes and in
 * what order. Round fills the transition table, lets Done and Stopped leave by themselves, and
 * picks between publishing each transition and publishing only the state the machine comes to rest
 * in. The tests fire cues at the table and compare the log with what a subscriber heard.
 */
#include "core/RoundStateMachine.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace td::testing {
namespace {

// A small round: Playing can be left by the child; Done and Stopped move on to Gone by themselves.
enum class Step : std::int32_t { Idle = 0, Playing = 1, Done = 2, Stopped = 3, Gone = 4 };
enum class Cue : std::int32_t { Go = 0, Finish = 1, Stop = 2, Leave = 3 };

// The names are looked up by enum value, so they must be listed in enumerator order. The template
// argument is the last enumerator and must change if one is added after it.
constexpr auto StepNames = NamesUpTo<Step::Gone>("Idle", "Playing", "Done", "Stopped", "Gone");
constexpr auto CueNames = NamesUpTo<Cue::Leave>("Go", "Finish", "Stop", "Leave");
std::string_view ToString(Step step) { return NameIn(StepNames, step); }
std::string_view ToString(Cue cue) { return NameIn(CueNames, cue); }

struct Round {
    // The published state can differ from the machine's real starting state, which is Idle either
    // way.
    explicit Round(bool settled = false, Step published = Step::Idle) : machine(Step::Idle, published) {
        machine.Table().Permit({
            {Step::Idle, Cue::Go, Step::Playing},
            {Step::Playing, Cue::Finish, Step::Done},
            {Step::Playing, Cue::Stop, Step::Stopped},
            {Step::Done, Cue::Leave, Step::Gone},
            {Step::Stopped, Cue::Leave, Step::Gone},
        });
        // Entering either state fires Leave at once, so a single cue from outside can cause two
        // transitions.
        machine.PassThrough({Step::Done, Step::Stopped}, Cue::Leave);
        if (settled) machine.PublishSettledStates();
        else machine.PublishTransitions();
        machine.TraceStates("TOY ROUND", 7, Step::Playing);
    }
    RoundStateMachine<Step, Cue> machine;
};

TEST(RoundStateMachineTest, EachTransitionIsLoggedThenPublishedAndAnEndMovesOnByItself) {
    Round round;
    LogCapture log;
    std::vector<std::string> heard;
    auto states = round.machine.CurrentState().Subscribe([&](Step step) {
        // The trace and CanInterrupt are current by the time anyone else hears.
        heard.push_back(fmt::format("{}:{}:{}", ToString(step), round.machine.CanInterrupt().Value(), log.Lines().size()));
    });
    // Drops anything received on subscribing, so only the transitions fired below are compared.
    heard.clear();
    log.Clear();

    round.machine.Table().Fire(Cue::Go);
    round.machine.Table().Fire(Cue::Finish);

    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "Transition FROM=Idle TO=Playing BY=Go",
                               "TOY ROUND '7' STATE=Playing",
                               "Transition FROM=Playing TO=Done BY=Finish",
                               "TOY ROUND '7' STATE=Done",
                               "Transition FROM=Done TO=Gone BY=Leave",
                               "TOY ROUND '7' STATE=Gone",
                           }));
    EXPECT_EQ(heard, (std::vector<std::string>{"Playing:true:2", "Done:false:4", "Gone:false:6"}));
    EXPECT_EQ(round.machine.CurrentState().Value(), Step::Gone);
}

TEST(RoundStateMachineTest, SettledPublishingShowsOnlyTheStateTheMachineRestsIn) {
    // Starts out showing Gone while the machine is in Idle, which proves the published value is
    // separate until the first transition.
    Round round(/*settled=*/true, /*published=*/Step::Gone);
    EXPECT_EQ(round.machine.CurrentState().Value(), Step::Gone) << "shown before the first transition";
    round.machine.Table().Fire(Cue::Go);
    std::vector<Step> heard;
    auto states = round.machine.CurrentState().Subscribe([&](Step step) { heard.push_back(step); });
    heard.clear();

    round.machine.Table().Fire(Cue::Stop);  // Stopped passes straight on to Gone

    // Stopped was passed through on the way but must not be heard.
    EXPECT_EQ(heard, std::vector<Step>{Step::Gone});
    EXPECT_FALSE(round.machine.CanInterrupt().Value());
}

TEST(RoundStateMachineTest, ARefusedEventIsAWarningNamingStateAndEvent) {
    Round round;
    round.machine.WarnOnRefused();
    LogCapture log;

    // Idle has no entry for Finish. The refusal must not throw or move the state; it leaves one
    // warning and nothing else in the log.
    round.machine.Table().Fire(Cue::Finish);

    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Invalid transition from=Idle by=Finish"});
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_EQ(round.machine.CurrentState().Value(), Step::Idle);
}

TEST(RoundStateMachineTest, NamesComeFromTheTableAndAnUnknownValueIsAQuestionMark) {
    EXPECT_EQ(ToString(Step::Idle), "Idle");
    EXPECT_EQ(ToString(Step::Gone), "Gone");
    // One past the last enumerator and one below the first, to test both ends of the lookup. The
    // enum has a fixed underlying type, so these casts are well defined.
    EXPECT_EQ(ToString(static_cast<Step>(5)), "?");
    EXPECT_EQ(ToString(static_cast<Step>(-1)), "?");
}

}  // namespace
}  // namespace td::testing
