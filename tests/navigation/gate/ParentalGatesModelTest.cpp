/*
 * Checks the gate's model without its popup: how a sum and its answers come from random draws,
 * what a caller hears on the channel that Show returns, and how wrong answers lock the gate. The
 * task tests call MakeTask directly, first over many seeded draws and then with scripted ones. The
 * caller tests share a fixture with recorded analytics and a captured log. The lock tests use a
 * rig with a virtual clock and preferences held outside it, so one rig can be dropped and another
 * started on the same store.
 */
#include "navigation/gate/ParentalGatesModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/navigation/gate/GateTestSupport.h"

namespace td::testing {
namespace {

using Lines = std::vector<std::string>;

// What one caller heard from its answer channel, in order: "true", "false", "completed".
struct Caller {
    // The handlers keep the address of this object, so a Caller must stay where it was built.
    explicit Caller(const Observable<bool>& channel)
        : subscription(channel.Subscribe([this](bool value) { heard.push_back(value ? "true" : "false"); }, {},
                                         [this] { heard.push_back("completed"); })) {}
    // Declared before the subscription, so it exists if an answer arrives during Subscribe and
    // outlives the handlers that write to it.
    Lines heard;
    Subscription subscription;
};

struct ParentalGatesModelTest : ::testing::Test {
    LogCapture log;
    RecordingAnalytics analytics;
    // A fixed seed, so each run meets the same sums.
    Random random{7};
    // Built without options; the lock has its own rig further down, with a clock and a store.
    ParentalGatesModel gate{analytics, random};

    // Returns the first offered answer that is not the result. A gate must have been shown before,
    // since the answers are read without a check that there are any.
    int WrongAnswer() const {
        for (int answer : *gate.Answers().Value())
            if (answer != gate.Result().Value()) return answer;
        ADD_FAILURE() << "no wrong answer on offer";
        return -1;
    }
};

TEST(ParentalGateTaskTest, EveryTaskIsASmallSumWithFourDistinctAnswersAndOneRight) {
    // The first number is 10 to 19 and the second 1 to 8, which gives the bounds below: 10 - 8 = 2
    // is the smallest result and 19 + 8 = 27 the largest.
    const std::regex shape(R"(^(1[0-9]) ([+-]) ([1-8]) = \?$)");
    // Counted for the share of plus signs at the end, where 800 to 1000 of the 2000 tasks may be
    // additions.
    int additions = 0;
    constexpr int Tasks = 2000;
    Random random(20240601);
    for (int i = 0; i < Tasks; ++i) {
        const ParentalGateTask task = ParentalGatesModel::MakeTask(random);
        SCOPED_TRACE(task.question);
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(task.question, parts, shape));
        const int first = std::stoi(parts[1]), second = std::stoi(parts[3]);
        const bool addition = parts[2] == "+";
        additions += addition ? 1 : 0;
        EXPECT_EQ(task.result, addition ? first + second : first - second);
        EXPECT_GE(task.result, 2);
        EXPECT_LE(task.result, 27);
        ASSERT_EQ(task.answers.size(), 4u);
        EXPECT_EQ(std::count(task.answers.begin(), task.answers.end(), task.result), 1);
        // Sorted in a copy so that equal answers become neighbours, and the ends give the smallest
        // and largest.
        std::vector<int> sorted = task.answers;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "two answers alike";
        EXPECT_GE(sorted.front(), 1);
        EXPECT_LE(sorted.back(), 29);
    }
    // Nine in twenty are additions; far outside that the sign is drawn wrongly.
    EXPECT_NEAR(additions / static_cast<double>(Tasks), 0.45, 0.05);
}

TEST(ParentalGateTaskTest, DrawsOperandsSignAnswersAndKeysInOrder) {
    struct Case {
        const char* name;
        std::vector<int> ranges;  // first, second, sign, then the wrong answers as drawn
        // One key per answer, for the list that starts with the result and goes on with the wrong
        // answers as drawn. Answers are ordered by rising key: 17, 3, 4, 6 with keys 0.9, 0.0,
        // 1.0, 0.5 become 3, 6, 17, 4. The sort has to be stable for the case with equal keys.
        std::vector<double> keys;
        const char* question;
        int result;
        std::vector<int> answers;
    };
    // In the redraw case the draws after the sign are 17, 9, 9, 17, 9, 20, 21. The result 17 and
    // the repeated 9s are thrown away, leaving 9, 20, 21.
    const Case cases[] = {
        {"sign 1 adds", {12, 5, 1, 3, 4, 6}, {0.1, 0.2, 0.3, 0.4}, "12 + 5 = ?", 17, {17, 3, 4, 6}},
        {"sign 9 adds", {19, 8, 9, 1, 2, 3}, {0.1, 0.2, 0.3, 0.4}, "19 + 8 = ?", 27, {27, 1, 2, 3}},
        {"sign 0 subtracts", {10, 8, 0, 5, 6, 7}, {0.1, 0.2, 0.3, 0.4}, "10 - 8 = ?", 2, {2, 5, 6, 7}},
        {"sign -10 subtracts", {15, 3, -10, 5, 6, 7}, {0.1, 0.2, 0.3, 0.4}, "15 - 3 = ?", 12, {12, 5, 6, 7}},
        // The result and a repeat are drawn again.
        {"repeats redrawn", {12, 5, 1, 17, 9, 9, 17, 9, 20, 21}, {0.1, 0.2, 0.3, 0.4}, "12 + 5 = ?", 17,
         {17, 9, 20, 21}},
        {"keys order the answers", {12, 5, 1, 3, 4, 6}, {0.9, 0.0, 1.0, 0.5}, "12 + 5 = ?", 17, {3, 6, 17, 4}},
        {"equal keys keep list order", {12, 5, 1, 3, 4, 6}, {0.5, 0.5, 0.2, 0.5}, "12 + 5 = ?", 17,
         {4, 17, 3, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRandom random(c.ranges, c.keys);
        const ParentalGateTask task = ParentalGatesModel::MakeTask(random);
        EXPECT_EQ(task.question, c.question);
        EXPECT_EQ(task.result, c.result);
        EXPECT_EQ(task.answers, c.answers);
        // Catches a task that draws too little; drawing too much already fails inside
        // ScriptedRandom.
        EXPECT_TRUE(random.Spent()) << "draws left over";
    }
}

TEST_F(ParentalGatesModelTest, StartsHiddenWithNoTask) {
    EXPECT_FALSE(gate.IsShown().Value());
    EXPECT_FALSE(gate.IsCloseButtonVisible().Value());
    EXPECT_EQ(gate.Question().Value(), "");
    EXPECT_EQ(gate.Result().Value(), 0);
    // Before the first Show there is no list at all, which is not the same as an empty one.
    EXPECT_FALSE(gate.Answers().Value().has_value());
}

TEST_F(ParentalGatesModelTest, ShowOpensWithANewTaskAndReportsTheCloseButton) {
    for (bool closeButton : {true, false}) {
        SCOPED_TRACE(closeButton);
        // The fixture lives through both rounds, so the records are emptied to let the exact
        // comparisons below see one Show only.
        analytics.events.clear();
        log.Clear();
        Caller caller(gate.Show(closeButton));
        EXPECT_TRUE(gate.IsShown().Value());
        EXPECT_EQ(gate.IsCloseButtonVisible().Value(), closeButton);
        ASSERT_TRUE(gate.Answers().Value().has_value());
        EXPECT_EQ(std::count(gate.Answers().Value()->begin(), gate.Answers().Value()->end(), gate.Result().Value()), 1);
        EXPECT_EQ(analytics.events,
                  Lines{std::string("Parent_gate_shown close_button_enabled=") + (closeButton ? "True" : "False")});
        EXPECT_EQ(log.Lines(), (Lines{"ParentGateModel: showing...", "ParentalGates: creating task..."}));
        EXPECT_TRUE(caller.heard.empty());
        // Hides the gate so that the next round starts from a hidden one.
        gate.Close();
    }
}

TEST_F(ParentalGatesModelTest, EachWayOutReachesTheCallerOnceAndHidesTheGate) {
    enum class Way { Right, Wrong, Close };
    struct Case {
        const char* name;
        Way way;
        Lines heard;
        Lines events;  // after "Parent_gate_shown ..."
        const char* logLine;
    };
    const Case cases[] = {
        {"right", Way::Right, {"true", "completed"}, {"Parent_gate_correct_code"},
         "ParentalGates: CORRECT!, close (OnNext(true) => OnComplete()"},
        {"wrong", Way::Wrong, {"false", "completed"}, {"Parent_gate_invalid_code"},
         "ParentalGates: invalid code, reset (OnNext(false)"},
        {"closed", Way::Close, {"false", "completed"}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Show comes before the clearing, so only what the way out itself records is compared.
        Caller caller(gate.Show(true));
        analytics.events.clear();
        log.Clear();
        // Run twice per case. The second wrong press picks its number after the gate has hidden,
        // so the model has to keep the last answers past that point.
        auto act = [&] {
            switch (c.way) {
                case Way::Right: gate.PressedDigit(gate.Result().Value()); break;
                case Way::Wrong: gate.PressedDigit(WrongAnswer()); break;
                case Way::Close: gate.Close(); break;
            }
        };
        act();
        EXPECT_EQ(caller.heard, c.heard);
        EXPECT_FALSE(gate.IsShown().Value());
        EXPECT_EQ(analytics.events, c.events);
        // Closing has no line to look for, so its case carries a null.
        if (c.logLine) {
            EXPECT_TRUE(log.Contains(c.logLine)) << c.logLine;
        }

        // A late second press (a double tap on the way out) is not a second answer.
        act();
        EXPECT_EQ(caller.heard, c.heard);
        EXPECT_EQ(analytics.events, c.events);
    }
}

TEST_F(ParentalGatesModelTest, TheAnswerArrivesWhileTheGateIsStillShownExceptAfterClose) {
    std::vector<bool> shownAtAnswer;
    // Records whether the gate was shown at the moment each answer arrived. The blocks below end
    // each subscription before the next Show.
    auto watch = [&](const Observable<bool>& channel) {
        return channel.Subscribe([&](bool) { shownAtAnswer.push_back(gate.IsShown().Value()); });
    };
    {
        auto s = watch(gate.Show(true));
        gate.PressedDigit(gate.Result().Value());
    }
    {
        auto s = watch(gate.Show(true));
        gate.PressedDigit(WrongAnswer());
    }
    {
        auto s = watch(gate.Show(true));
        gate.Close();
    }
    // A press sends its answer first and hides the gate afterwards; Close hides first and then
    // answers false.
    EXPECT_EQ(shownAtAnswer, (std::vector<bool>{true, true, false}));
}

TEST_F(ParentalGatesModelTest, ASecondShowTakesOverAndTheFirstCallerNeverHears) {
    Caller first(gate.Show(true));
    const std::string firstQuestion = gate.Question().Value();
    Caller second(gate.Show(true));
    EXPECT_TRUE(gate.IsShown().Value());
    gate.PressedDigit(gate.Result().Value());
    // Empty means no completion either: the replaced channel just goes silent.
    EXPECT_TRUE(first.heard.empty());
    EXPECT_EQ(second.heard, (Lines{"true", "completed"}));
    EXPECT_FALSE(gate.IsShown().Value());
    EXPECT_EQ(analytics.events, (Lines{"Parent_gate_shown close_button_enabled=True",
                                       "Parent_gate_shown close_button_enabled=True", "Parent_gate_correct_code"}));
}

TEST_F(ParentalGatesModelTest, ACallerThatAsksAgainFromItsHandlerKeepsTheNewGateOpen) {
    // Kept outside the handler, because a subscription local to it would end when the handler
    // returns and the second answer would be lost.
    Subscription again;
    Lines secondHeard;
    auto first = gate.Show(true).Subscribe([&](bool passed) {
        if (!passed)
            again = gate.Show(true).Subscribe([&](bool v) { secondHeard.push_back(v ? "true" : "false"); });
    });
    // Close sends false, the handler calls Show from inside that call, and only then does the
    // first channel finish. Hiding the gate at that finish would close the second one.
    gate.Close();
    EXPECT_TRUE(gate.IsShown().Value()) << "the first channel's end hid the second gate";
    gate.PressedDigit(gate.Result().Value());
    EXPECT_EQ(secondHeard, Lines{"true"});
    EXPECT_FALSE(gate.IsShown().Value());
}

// A gate on a virtual clock, its lock kept in preferences that outlive it (as a file does a restart).
struct LockedGateRig {
    explicit LockedGateRig(IPreferences& preferences, std::int64_t wallMs = 1'800'000'000'000)
        : wallStartMs(wallMs), gate(analytics, random, Options(preferences)) {}
    // The wall clock is the start time plus the virtual time, so advancing the clock by 10 s moves
    // the wall by 10,000 ms. The lambda holds this, so the rig must not be moved.
    ParentalGateOptions Options(IPreferences& preferences) {
        return {&clock, &preferences, [this] { return wallStartMs + clock.NowMicros() / 1000; }};
    }
    // Shows the gate and answers; true when the gate was shown at all.
    bool Answer(bool right) {
        // A refused try must still give exactly one false before Subscribe returns.
        std::vector<bool> heard;
        auto answer = gate.Show(true).Subscribe([&](bool v) { heard.push_back(v); });
        if (!gate.IsShown().Value()) {
            EXPECT_EQ(heard, std::vector<bool>{false}) << "a locked gate answers false at once";
            return false;
        }
        int number = gate.Result().Value();
        // Runs through the whole list, so the last wrong answer on offer is the one pressed.
        if (!right)
            for (int offered : *gate.Answers().Value())
                if (offered != gate.Result().Value()) number = offered;
        gate.PressedDigit(number);
        EXPECT_EQ(heard, std::vector<bool>{right});
        return true;
    }
    // Declared first and the gate last: members are built in this order, and the gate is handed
    // the clock and a function that reads both.
    std::int64_t wallStartMs;
    FrameScheduler clock;
    RecordingAnalytics analytics;
    Random random{3};
    ParentalGatesModel gate;
};

TEST(ParentalGateLockTest, EachWrongAnswerInARowLocksTheGateLongerUpToFiveMinutes) {
    MemoryPreferences preferences;
    LockedGateRig rig(preferences);
    // The last value stands twice to show that the lock stops growing at 300.
    const int expected[] = {10, 30, 60, 300, 300};
    for (int seconds : expected) {
        SCOPED_TRACE(seconds);
        ASSERT_TRUE(rig.Answer(false));
        EXPECT_EQ(rig.gate.LockSecondsLeft().Value(), seconds);
        // Stops half a second short. The seconds left are rounded up, so 0.5 shows as 1 and 0
        // appears only when the lock is over.
        rig.clock.Advance(seconds - 0.5, 0.25);
        EXPECT_EQ(rig.gate.LockSecondsLeft().Value(), 1);
        // A try during the lock neither opens the gate nor touches the count: the next wrong
        // answer still gets the next longer lock.
        EXPECT_FALSE(rig.Answer(true)) << "opened before the cool-down ended";
        rig.clock.Advance(0.5, 0.25);
        EXPECT_EQ(rig.gate.LockSecondsLeft().Value(), 0);
    }
    ASSERT_TRUE(rig.Answer(true));
    ASSERT_TRUE(rig.Answer(false));
    EXPECT_EQ(rig.gate.LockSecondsLeft().Value(), 10) << "a right answer starts the count again";
}

TEST(ParentalGateLockTest, TheLockOutlivesARestartButNotAClockSetBack) {
    struct Case {
        const char* name;
        std::int64_t wallJumpMs;  // how the wall clock moved between the runs
        int secondsLeft;
    };
    // The second wrong answer locks for 30 s, so 20 s later 10 remain and after 31 s none do. With
    // the clock a day back the plain difference would be 86,430 s; the wait is held to 300, the
    // longest lock.
    const Case cases[] = {
        {"restarted at once", 0, 30},
        {"restarted 20 s later", 20'000, 10},
        {"restarted after the lock ended", 31'000, 0},
        {"the clock was set back a day", -86'400'000, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferences preferences;
        std::int64_t wall = 0;
        {
            LockedGateRig first(preferences);
            ASSERT_TRUE(first.Answer(false));
            // Waits out the first lock, since a locked gate would refuse the second answer.
            first.clock.Advance(ParentalGatesModel::CoolDownSeconds[0], 0.5);
            ASSERT_TRUE(first.Answer(false));
            // The next rig's virtual clock starts afresh, so the wall time reached here is carried
            // over as its start.
            wall = first.wallStartMs + first.clock.NowMicros() / 1000;
        }
        LockedGateRig restarted(preferences, wall + c.wallJumpMs);
        EXPECT_EQ(restarted.gate.LockSecondsLeft().Value(), c.secondsLeft);
        // A right answer gets in only where no lock is left.
        EXPECT_EQ(restarted.Answer(true), c.secondsLeft == 0);
    }
}

TEST_F(ParentalGatesModelTest, PressesWithNoGateShownAreIgnoredWithAWarning) {
    gate.PressedDigit(5);
    EXPECT_TRUE(analytics.events.empty());
    // Counted before Close, so the one warning belongs to the press alone.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    gate.Close();
    EXPECT_FALSE(gate.IsShown().Value());
}

}  // namespace
}  // namespace td::testing
