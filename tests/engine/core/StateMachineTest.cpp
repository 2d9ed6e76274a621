/*
 * Exercises a hierarchical state machine with a card-game round and, further down, with small
 * numbered enums. A Round sets up its table, sub-states and actions, then Play brings it to a
 * starting state through real events, and the test fires the event under study. The checks cover
 * which row is chosen, the order of exits, listeners and entries, and what happens when an action
 * or listener fires again before the outer event is done. LogCapture collects the messages of
 * refused events, and the death tests cover wrong configuration.
 */
#include "engine/core/StateMachine.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ObservableValue.h"

namespace {

// A card-game round, shaped like the games' own machines.
enum class RoundState { Created, Loading, Playing, Closing, Hiding, Results, Completed, Interrupted, Terminated };
enum class RoundEvent { Start, Loaded, Close, Closed, Hide, Hidden, AllFound, Finish, Interrupt, DoTerminate };

// RecordActions walks this list, so a state left out of it would have its entries and exits go
// unrecorded.
constexpr RoundState AllStates[] = {RoundState::Created,   RoundState::Loading,     RoundState::Playing,
                                    RoundState::Closing,   RoundState::Hiding,      RoundState::Results,
                                    RoundState::Completed, RoundState::Interrupted, RoundState::Terminated};

// Sits in the namespace of its enum, where argument-dependent lookup finds it from the templates
// in td. Names and logs then read "Loading" instead of a number. The "?" is reached just for a
// value that matches no enumerator.
std::string_view ToString(RoundState state) {
    switch (state) {
        case RoundState::Created: return "Created";
        case RoundState::Loading: return "Loading";
        case RoundState::Playing: return "Playing";
        case RoundState::Closing: return "Closing";
        case RoundState::Hiding: return "Hiding";
        case RoundState::Results: return "Results";
        case RoundState::Completed: return "Completed";
        case RoundState::Interrupted: return "Interrupted";
        case RoundState::Terminated: return "Terminated";
    }
    return "?";
}

std::string_view ToString(RoundEvent event) {
    switch (event) {
        case RoundEvent::Start: return "Start";
        case RoundEvent::Loaded: return "Loaded";
        case RoundEvent::Close: return "Close";
        case RoundEvent::Closed: return "Closed";
        case RoundEvent::Hide: return "Hide";
        case RoundEvent::Hidden: return "Hidden";
        case RoundEvent::AllFound: return "AllFound";
        case RoundEvent::Finish: return "Finish";
        case RoundEvent::Interrupt: return "Interrupt";
        case RoundEvent::DoTerminate: return "DoTerminate";
    }
    return "?";
}

using S = RoundState;
using E = RoundEvent;
using Machine = td::StateMachine<RoundState, RoundEvent>;

std::string Arrow(const Machine::Transition& t) {
    return std::string(ToString(t.Source)) + "->" + std::string(ToString(t.Destination));
}

// A ready machine plus two records of what it did: the value of the current state and a text list
// of transitions. The actions set in the constructor capture this, so a Round must stay where it
// was built and not be copied or moved.
struct Round {
    Round() {
        Sm.Permit({
            // from           event            to
            {S::Created,      E::Start,        S::Loading},
            {S::Loading,      E::Loaded,       S::Playing},
            {S::Loading,      E::Close,        S::Closing},  // enters a sub-state from outside its parent
            {S::Playing,      E::Close,        S::Closing},
            {S::Closing,      E::Closed,       S::Playing},
            {S::Playing,      E::Hide,         S::Hiding},
            {S::Hiding,       E::Hide,         S::Hiding},
            {S::Hiding,       E::Hidden,       S::Playing},
            {S::Playing,      E::AllFound,     S::Results},
            {S::Playing,      E::Interrupt,    S::Interrupted},
            {S::Results,      E::Finish,       S::Completed},
            {S::Results,      E::Interrupt,    S::Interrupted},
            {S::Completed,    E::DoTerminate,  S::Terminated},
            {S::Interrupted,  E::DoTerminate,  S::Terminated},
        });
        // As sub-states of Playing, Closing and Hiding inherit its rows. AllFound in Closing
        // therefore leads to Results without a row of its own.
        Sm.SubstateOf(S::Closing, S::Playing);
        Sm.SubstateOf(S::Hiding, S::Playing);
        // Completed and Interrupted are not resting states: entering either fires DoTerminate at
        // once, so an event leading there ends in Terminated.
        Sm.OnEntry(S::Completed, [this] { Sm.Fire(E::DoTerminate); });
        Sm.OnEntry(S::Interrupted, [this] { Sm.Fire(E::DoTerminate); });
        Sm.OnTransitioned([this](const Machine::Transition& t) {
            // The text is stored before CurrentState is set, because Set runs subscribers that may
            // fire another event. In the other order the nested transition would be listed ahead
            // of the one that caused it.
            Transitions.push_back(td::StateMachineName(t.Source) + "->" + td::StateMachineName(t.Destination) +
                                  " by " + td::StateMachineName(t.Trigger));
            CurrentState.Set(t.Destination);
        });
    }

    // Does not check that an event was accepted. A refused one leaves the state as it was and the
    // next event is fired from there, so paths have to follow the table.
    void Play(const std::vector<RoundEvent>& events) {
        for (RoundEvent event : events) Sm.Fire(event);
    }

    // Records every entry and exit action; registered after the round's own actions.
    void RecordActions(std::vector<std::string>& out) {
        for (RoundState state : AllStates) {
            const std::string name(ToString(state));
            // The name is captured by copy because it ends with each pass of the loop. The output
            // list is captured by reference and must outlive any later firing.
            Sm.OnEntry(state, [&out, name] { out.push_back("enter " + name); });
            Sm.OnExit(state, [&out, name] { out.push_back("exit " + name); });
        }
    }

    Machine Sm{S::Created};
    // Starts at the same state as Sm and afterwards changes just through the transition listener.
    td::ObservableValue<RoundState> CurrentState{S::Created};
    std::vector<std::string> Transitions;
};

// Each path is the full list of events from Created, so it is meant for a fresh Round.
const std::vector<RoundEvent> ToLoading = {E::Start};
const std::vector<RoundEvent> ToPlaying = {E::Start, E::Loaded};
const std::vector<RoundEvent> ToClosing = {E::Start, E::Loaded, E::Close};
const std::vector<RoundEvent> ToHiding = {E::Start, E::Loaded, E::Hide};
const std::vector<RoundEvent> ToResults = {E::Start, E::Loaded, E::AllFound};

// The path sets the starting state and the event is the one tested. The expected state is where
// the machine rests after any events fired by entry actions, not just the destination of the first
// row.
struct FireCase {
    std::vector<RoundEvent> path;
    RoundEvent event;
    bool handled;
    RoundState expected;
};

TEST(StateMachineTest, EventsLeadToTheirRowsDestinationIncludingRowsInheritedFromTheParent) {
    const FireCase cases[] = {
        {{}, E::Start, true, S::Loading},
        {ToLoading, E::Loaded, true, S::Playing},
        {ToPlaying, E::Close, true, S::Closing},
        {ToClosing, E::Closed, true, S::Playing},
        {ToClosing, E::Hide, true, S::Hiding},            // inherited, sibling to sibling
        {ToClosing, E::AllFound, true, S::Results},       // inherited, out of the parent
        {ToClosing, E::Interrupt, true, S::Terminated},   // inherited, then Interrupted's entry moves on
        {ToHiding, E::Hidden, true, S::Playing},
        {ToResults, E::Finish, true, S::Terminated},
        {{}, E::Loaded, false, S::Created},
        {ToLoading, E::Interrupt, false, S::Loading},
        {ToPlaying, E::Closed, false, S::Playing},        // a parent does not take its children's rows
        {ToClosing, E::Finish, false, S::Closing},
    };
    for (const FireCase& c : cases) {
        // Every case gets its own round, since a fired event changes the state for good.
        Round round;
        round.Play(c.path);
        const std::string at = td::StateMachineName(round.Sm.State());
        SCOPED_TRACE(at + " + " + std::string(ToString(c.event)));
        // Asked before firing, while the machine is still in the starting state.
        EXPECT_EQ(round.Sm.CanFire(c.event), c.handled);

        // Capturing starts after the path has been played, so only the tested event can add to the
        // count.
        td::LogCapture log;
        round.Sm.Fire(c.event);
        EXPECT_EQ(round.Sm.State(), c.expected);
        // Closing with Interrupt shows the whole chain: Playing's row leads to Interrupted, whose
        // entry fires DoTerminate, and the machine rests in Terminated with no error logged.
        EXPECT_EQ(log.Count(td::LogLevel::Error), c.handled ? 0u : 1u);
    }
}

TEST(StateMachineTest, RefusedEventLogsStateAndTriggerNamesAndChangesNothing) {
    Round round;
    round.Play(ToLoading);
    std::vector<std::string> actions;
    round.RecordActions(actions);
    // The path has already left "Created->Loading by Start" here, so the list is compared with
    // this copy instead of with an empty one.
    const auto transitionsBefore = round.Transitions;

    td::LogCapture log;
    // A parameter makes no difference to a refused event: it is logged and dropped without an
    // exception.
    EXPECT_NO_THROW(round.Sm.Fire(E::Interrupt, std::any(42)));

    EXPECT_EQ(log.Lines(), std::vector<std::string>{"State machine error, state=Loading, trigger=Interrupt"});
    EXPECT_EQ(round.Sm.State(), S::Loading);
    EXPECT_EQ(round.CurrentState.Value(), S::Loading);
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(round.Transitions, transitionsBefore);
}

TEST(StateMachineTest, CustomUnhandledHandlerReplacesTheDefaultLog) {
    Round round;
    round.Play(ToLoading);
    std::vector<std::pair<RoundState, RoundEvent>> refused;
    round.Sm.OnUnhandledTrigger([&](RoundState state, RoundEvent event) {
        refused.emplace_back(state, event);
        td::Log::Warning("Invalid transition from={0} by={1}", ToString(state), ToString(event));
    });

    td::LogCapture log;
    round.Sm.Fire(E::Interrupt);

    // Comparing the full list of lines proves that the default error line is gone, not merely
    // joined by the warning.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Invalid transition from=Loading by=Interrupt"});
    EXPECT_EQ(log.Count(td::LogLevel::Warning), 1u);
    EXPECT_EQ(refused, (std::vector<std::pair<RoundState, RoundEvent>>{{S::Loading, E::Interrupt}}));
    EXPECT_EQ(round.Sm.State(), S::Loading);
}

// The expected list holds the recorded entries and exits of the one event, in the order they ran.
struct ActionsCase {
    std::vector<RoundEvent> path;
    RoundEvent event;
    std::vector<std::string> expected;
};

TEST(StateMachineTest, ExitsAndEntriesRunBetweenTheStatesAndTheirCommonParent) {
    const ActionsCase cases[] = {
        {ToLoading, E::Loaded, {"exit Loading", "enter Playing"}},
        {ToPlaying, E::Close, {"enter Closing"}},                             // parent's entry not re-run
        {ToClosing, E::Closed, {"exit Closing"}},                             // back to the parent
        {ToClosing, E::Hide, {"exit Closing", "enter Hiding"}},
        {ToClosing, E::AllFound, {"exit Closing", "exit Playing", "enter Results"}},  // innermost first
        {ToLoading, E::Close, {"exit Loading", "enter Playing", "enter Closing"}},    // outermost first
        {ToHiding, E::Hide, {"exit Hiding", "enter Hiding"}},                 // re-entry, parent untouched
    };
    for (const ActionsCase& c : cases) {
        Round round;
        round.Play(c.path);
        SCOPED_TRACE(td::StateMachineName(round.Sm.State()) + " + " + std::string(ToString(c.event)));
        std::vector<std::string> actions;
        // Registered after the path has been played, so the list starts empty at the tested event.
        // Adding actions between events is accepted, while adding them from inside a running one
        // asserts, as the death test shows.
        round.RecordActions(actions);
        round.Sm.Fire(c.event);
        // Loading to Closing share no parent, so Loading is exited, then Playing and Closing are
        // entered. Closing to Hiding share Playing, which is neither exited nor entered.
        EXPECT_EQ(actions, c.expected);
    }
}

TEST(StateMachineTest, ReentryReportsTheStateAsBothSourceAndDestination) {
    Round round;
    round.Play(ToHiding);
    std::vector<std::string> seen;
    round.Sm.OnExit(S::Hiding, [&](const Machine::Transition& t) { seen.push_back("exit " + Arrow(t)); });
    round.Sm.OnEntry(S::Hiding, [&](const Machine::Transition& t) { seen.push_back("enter " + Arrow(t)); });

    // Hiding has its own row for Hide that leads back to itself, which counts as a full
    // transition: exit, notice and entry all run.
    round.Sm.Fire(E::Hide);

    EXPECT_EQ(seen, (std::vector<std::string>{"exit Hiding->Hiding", "enter Hiding->Hiding"}));
    EXPECT_EQ(round.Transitions.back(), "Hiding->Hiding by Hide");
}

TEST(StateMachineTest, OneTransitionExitsThenTakesStateThenNotifiesThenEntersThenCompletes) {
    Round round;
    round.Play(ToClosing);
    std::vector<std::string> order;
    // Reads the state at the moment of each call, so the recorded text shows exactly when the
    // machine switches from Closing to Results.
    auto in = [&round] { return " in " + td::StateMachineName(round.Sm.State()); };
    round.Sm.OnExit(S::Closing, [&] { order.push_back("exit Closing" + in()); });
    round.Sm.OnExit(S::Playing, [&] { order.push_back("exit Playing" + in()); });
    round.Sm.OnTransitioned([&](const Machine::Transition& t) { order.push_back("transitioned " + Arrow(t) + in()); });
    round.Sm.OnEntry(S::Results, [&] { order.push_back("enter Results" + in()); });
    round.Sm.OnEntry(S::Results, [&] { order.push_back("enter Results again" + in()); });
    round.Sm.OnTransitionCompleted(
        [&](const Machine::Transition& t) { order.push_back("completed " + Arrow(t) + in()); });

    round.Sm.Fire(E::AllFound);

    // Both exits still see Closing, even that of the parent. The state changes between the last
    // exit and the first listener, and entries on the same state run in order of registration.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "exit Closing in Closing",
                         "exit Playing in Closing",
                         "transitioned Closing->Results in Results",
                         "enter Results in Results",
                         "enter Results again in Results",
                         "completed Closing->Results in Results",
                     }));
}

TEST(StateMachineTest, EntryThatFiresIsHandledAtOnceAndTheStaleRestIsSkippedButStillCompleted) {
    Round round;
    round.Play(ToResults);
    std::vector<std::string> order;
    // Being second in line matters here: the round's own entry has already moved the machine on
    // before this recorder's entry for Completed would have its turn.
    round.RecordActions(order);  // after Completed's own entry, which fires DoTerminate
    round.Sm.OnTransitioned([&](const Machine::Transition& t) { order.push_back("transitioned " + Arrow(t)); });
    round.Sm.OnTransitionCompleted([&](const Machine::Transition& t) { order.push_back("completed " + Arrow(t)); });
    std::vector<RoundState> seen;
    // Subscribing delivers the current value at once, which is why Results heads the list below.
    auto subscription = round.CurrentState.Subscribe([&](RoundState s) { seen.push_back(s); });

    round.Sm.Fire(E::Finish);

    EXPECT_EQ(seen, (std::vector<RoundState>{S::Results, S::Completed, S::Terminated}));
    EXPECT_EQ(round.Sm.State(), S::Terminated);
    // The nested DoTerminate runs to its end inside Completed's entry, so its completion is
    // reported before that of the outer Finish. Completed is exited in the record although its
    // recorded entry was skipped.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "exit Results",
                         "transitioned Results->Completed",
                         "exit Completed",
                         "transitioned Completed->Terminated",
                         "enter Terminated",
                         "completed Completed->Terminated",
                         "completed Results->Completed",  // no "enter Completed": the machine had moved on
                     }));
}

TEST(StateMachineTest, InterruptFromASubstateReachesTerminatedThroughInterrupted) {
    Round round;
    round.Play(ToClosing);
    std::vector<RoundState> seen;
    auto subscription = round.CurrentState.Subscribe([&](RoundState s) { seen.push_back(s); });

    round.Sm.Fire(E::Interrupt);

    // Closing is the value delivered on subscribing. Playing does not appear, because the
    // inherited row leads straight from Closing to Interrupted.
    EXPECT_EQ(seen, (std::vector<RoundState>{S::Closing, S::Interrupted, S::Terminated}));
    EXPECT_EQ(round.Sm.State(), S::Terminated);
}

TEST(StateMachineTest, SubscriberFiringOnAStateChangeLeavesTheMachineWhereTheNestedEventLeads) {
    Round round;
    round.Play(ToHiding);
    bool lastPairMatched = true;
    std::vector<RoundState> seen;
    std::vector<std::string> completed;
    std::vector<std::string> laterListener;
    // Added after the round's own listener, which sets CurrentState and thereby runs the
    // subscriber below. The nested event is finished before this listener gets its turn.
    round.Sm.OnTransitioned([&](const Machine::Transition& t) { laterListener.push_back(Arrow(t)); });
    round.Sm.OnTransitionCompleted([&](const Machine::Transition& t) { completed.push_back(Arrow(t)); });
    auto subscription = round.CurrentState.Subscribe([&](RoundState s) {
        seen.push_back(s);
        // Fires from within CurrentState.Set. The nested change to Results calls this subscriber
        // again, and the test for Playing stops it from firing a second time.
        if (s == S::Playing && lastPairMatched) round.Sm.Fire(E::AllFound);
    });
    // Drops the transitions of the path, so just those of the tested event are compared.
    round.Transitions.clear();

    round.Sm.Fire(E::Hidden);

    EXPECT_EQ(seen, (std::vector<RoundState>{S::Hiding, S::Playing, S::Results}));
    EXPECT_EQ(round.Sm.State(), S::Results);
    // The outer transition must not write Playing over the newer Results once the nested event
    // returns.
    EXPECT_EQ(round.CurrentState.Value(), S::Results);
    EXPECT_EQ(round.Transitions,
              (std::vector<std::string>{"Hiding->Playing by Hidden", "Playing->Results by AllFound"}));
    // A listener after the one that set the state would only hear of Hiding->Playing late, so it does not.
    EXPECT_EQ(laterListener, (std::vector<std::string>{"Playing->Results"}));
    EXPECT_EQ(completed, (std::vector<std::string>{"Playing->Results", "Hiding->Playing"}));

    // Without the flag the same event rests in Playing.
    Round other;
    other.Play(ToHiding);
    other.Sm.Fire(E::Hidden);
    EXPECT_EQ(other.Sm.State(), S::Playing);
}

TEST(StateMachineTest, ExitActionThatFiresDropsTheOuterTransition) {
    Round round;
    round.Play(ToHiding);
    bool fired = false;
    round.Sm.OnExit(S::Hiding, [&] {
        // The state is still Hiding while its exit action runs, so the nested Interrupt exits
        // Hiding again and calls this action a second time. The exchange returns false once and
        // true from then on, which ends the recursion.
        if (std::exchange(fired, true)) return;
        round.Sm.Fire(E::Interrupt);
    });
    round.Transitions.clear();

    round.Sm.Fire(E::Hidden);

    EXPECT_EQ(round.Sm.State(), S::Terminated);
    // There is no "Hiding->Playing": the event that started it all is abandoned before it takes
    // effect, because its exit action has moved the machine elsewhere.
    EXPECT_EQ(round.Transitions,
              (std::vector<std::string>{"Hiding->Interrupted by Interrupt", "Interrupted->Terminated by DoTerminate"}));
}

TEST(StateMachineTest, ParameterReachesActionsAndListenersOfItsTransitionOnly) {
    using Points = std::pair<int, int>;
    Machine sm{S::Created};
    sm.Permit({
        {S::Created, E::Start, S::Loading},
        {S::Loading, E::Loaded, S::Playing},
    });
    std::vector<Points> seen;
    // Starts as true so that the check at the end fails unless the entry into Playing really ran
    // and found no parameter.
    bool playingHadParameter = true;
    // any_cast throws when the parameter is empty or of another type, so a lost parameter cannot
    // pass unnoticed.
    auto take = [&](const Machine::Transition& t) { seen.push_back(std::any_cast<Points>(t.Parameter)); };
    sm.OnExit(S::Created, take);
    sm.OnTransitioned([&](const Machine::Transition& t) {
        // This listener also hears of Loading to Playing, which carries no parameter and would
        // make take throw.
        if (t.Destination == S::Loading) take(t);
    });
    sm.OnEntry(S::Loading, take);
    sm.OnEntry(S::Playing, [&](const Machine::Transition& t) { playingHadParameter = t.Parameter.has_value(); });

    sm.Fire(E::Start, Points{3, 4});
    sm.Fire(E::Loaded);

    // One copy each from the exit of Created, the listener and the entry of Loading.
    EXPECT_EQ(seen, (std::vector<Points>{{3, 4}, {3, 4}, {3, 4}}));
    EXPECT_FALSE(playingHadParameter);
    EXPECT_EQ(sm.State(), S::Playing);
}

TEST(StateMachineTest, GuardsAreAskedAtFireTimeAndAFalseGuardMeansNoRow) {
    struct GuardCase {
        int score;
        bool handled;
        RoundState expected;
    };
    const GuardCase cases[] = {{5, true, S::Results}, {1, true, S::Completed}, {0, false, S::Playing}};
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.score);
        // Neither guard holds at -1. The real score is set after the rows are registered, so a
        // guard evaluated at registration would refuse all three cases.
        int score = -1;
        Machine sm{S::Playing};
        sm.PermitIf(S::Playing, E::Finish, S::Results, [&] { return score >= 3; });
        // A row in the list form can carry its guard as a fourth field. The two ranges do not
        // overlap: 5 takes the row above, 1 takes this one and 0 takes neither.
        sm.Permit({{S::Playing, E::Finish, S::Completed, [&] { return score > 0 && score < 3; }}});
        score = c.score;

        td::LogCapture log;
        EXPECT_EQ(sm.CanFire(E::Finish), c.handled);
        sm.Fire(E::Finish);
        EXPECT_EQ(sm.State(), c.expected);
        EXPECT_EQ(log.Count(td::LogLevel::Error), c.handled ? 0u : 1u);
    }
}

TEST(StateMachineTest, OwnRowsComeBeforeTheParentsAndAFalseGuardFallsThroughToThem) {
    struct OwnCase {
        bool ownAllowed;
        RoundState expected;
    };
    for (const OwnCase& c : {OwnCase{true, S::Completed}, OwnCase{false, S::Results}}) {
        SCOPED_TRACE(c.ownAllowed);
        Machine sm{S::Closing};
        sm.SubstateOf(S::Closing, S::Playing);
        // The parent's row is registered first, yet the sub-state's own row is tried before it.
        // The level decides, not the order of registration.
        sm.Permit(S::Playing, E::Finish, S::Results);
        sm.PermitIf(S::Closing, E::Finish, S::Completed, [&c] { return c.ownAllowed; });

        sm.Fire(E::Finish);
        EXPECT_EQ(sm.State(), c.expected);
    }
}

TEST(StateMachineTest, IsInStateHoldsForTheStateAndItsParents) {
    struct InStateCase {
        std::vector<RoundEvent> path;
        bool playing;
        bool closing;
        bool hiding;
    };
    const InStateCase cases[] = {
        {ToLoading, false, false, false},
        {ToPlaying, true, false, false},
        {ToClosing, true, true, false},
        {ToHiding, true, false, true},
        {ToResults, false, false, false},
    };
    for (const InStateCase& c : cases) {
        Round round;
        round.Play(c.path);
        SCOPED_TRACE(td::StateMachineName(round.Sm.State()));
        // A round in Closing is in Playing too, but not in the sibling Hiding. Results lies
        // outside Playing, so all three answers are false there.
        EXPECT_EQ(round.Sm.IsInState(S::Playing), c.playing);
        EXPECT_EQ(round.Sm.IsInState(S::Closing), c.closing);
        EXPECT_EQ(round.Sm.IsInState(S::Hiding), c.hiding);
    }
}

}  // namespace

// No ToString for these, so the machine logs numbers.
namespace unnamed_enums {

// The values are set by hand because they show up as text in the expected results: Other logs as 7
// and Out as 5.
enum class Layer { Inner = 1, Middle = 2, Outer = 3, Other = 7 };
enum class Move { In = 4, Out = 5 };

// Inner lies in Middle, which lies in Outer. The row for Out belongs to Outer, so firing it from
// Inner has to search two levels up.
TEST(StateMachineTest, DeepSubstatesInheritRowsAndNestActionsAcrossEveryLevel) {
    td::StateMachine<Layer, Move> sm{Layer::Other};
    sm.SubstateOf(Layer::Inner, Layer::Middle);
    sm.SubstateOf(Layer::Middle, Layer::Outer);
    sm.Permit({
        {Layer::Other, Move::In, Layer::Inner},
        {Layer::Outer, Move::Out, Layer::Other},
    });
    std::vector<std::string> actions;
    for (Layer layer : {Layer::Inner, Layer::Middle, Layer::Outer, Layer::Other}) {
        const std::string name = td::StateMachineName(layer);
        sm.OnEntry(layer, [&actions, name] { actions.push_back("enter " + name); });
        sm.OnExit(layer, [&actions, name] { actions.push_back("exit " + name); });
    }

    sm.Fire(Move::In);
    EXPECT_TRUE(sm.IsInState(Layer::Outer));
    EXPECT_TRUE(sm.IsInState(Layer::Middle));
    EXPECT_FALSE(sm.IsInState(Layer::Other));
    EXPECT_TRUE(sm.CanFire(Move::Out));
    sm.Fire(Move::Out);

    // Going in runs from the outside, 3, 2, 1, and coming out runs in reverse. Other stands apart
    // from the nest, so it is exited first and entered last.
    EXPECT_EQ(sm.State(), Layer::Other);
    EXPECT_EQ(actions, (std::vector<std::string>{"exit 7", "enter 3", "enter 2", "enter 1", "exit 1", "exit 2",
                                                 "exit 3", "enter 7"}));
}

TEST(StateMachineTest, WithoutToStringTheRefusalLogsNumbers) {
    td::StateMachine<Layer, Move> sm{Layer::Other};
    td::LogCapture log;
    sm.Fire(Move::Out);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"State machine error, state=7, trigger=5"});
    EXPECT_EQ(sm.State(), Layer::Other);
}

TEST(StateMachineDeathTest, ConfigurationMistakesAssertWithAHint) {
    using LayerMachine = td::StateMachine<Layer, Move>;
    struct MistakeCase {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything and get
        // the machine as their argument.
        void (*mistake)(LayerMachine&);
        const char* hint;
    };
    const MistakeCase cases[] = {
        {"same row twice",
         [](LayerMachine& sm) {
             sm.Permit(Layer::Other, Move::In, Layer::Inner);
             // The destination differs, but the state and event are the same and neither row has a
             // guard, so nothing could choose between them.
             sm.Permit(Layer::Other, Move::In, Layer::Outer);
         },
         "already has an unguarded row"},
        {"sub-state cycle",
         [](LayerMachine& sm) {
             sm.SubstateOf(Layer::Inner, Layer::Middle);
             sm.SubstateOf(Layer::Middle, Layer::Outer);
             // Closes the ring Inner, Middle, Outer, Inner, in which a walk up the parents would
             // never end.
             sm.SubstateOf(Layer::Outer, Layer::Inner);
         },
         "cycle of sub-states"},
        {"second parent",
         [](LayerMachine& sm) {
             sm.SubstateOf(Layer::Inner, Layer::Middle);
             sm.SubstateOf(Layer::Inner, Layer::Outer);
         },
         "a state has one parent"},
        {"configured while firing",
         [](LayerMachine& sm) {
             sm.Permit(Layer::Other, Move::In, Layer::Inner);
             // The inner OnEntry runs while Fire is still at work on the transition, and that is
             // what must assert.
             sm.OnEntry(Layer::Inner, [&sm] { sm.OnEntry(Layer::Outer, [] {}); });
             sm.Fire(Move::In);
         },
         "configure the state machine before firing"},
    };
    for (const MistakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The braces run in a child process, so each machine is built, misused and lost there
        // while the test itself goes on. The hint is matched as a pattern against the error
        // output.
        EXPECT_DEATH(
            {
                LayerMachine sm{Layer::Other};
                c.mistake(sm);
            },
            c.hint);
    }
}

TEST(StateMachineTest, GuardedRowsMayShareTheirFromAndEventWithAnUnguardedFallback) {
    for (const auto& [deep, expected] : {std::pair{true, Layer::Inner}, std::pair{false, Layer::Outer}}) {
        SCOPED_TRACE(deep);
        td::StateMachine<Layer, Move> sm{Layer::Other};
        // The init capture makes a plain copy, because C++17 does not let a lambda capture a
        // structured binding by name.
        sm.PermitIf(Layer::Other, Move::In, Layer::Inner, [deep = deep] { return deep; });
        sm.Permit(Layer::Other, Move::In, Layer::Outer);  // tried after the guarded row

        sm.Fire(Move::In);
        EXPECT_EQ(sm.State(), expected);
    }
}

}  // namespace unnamed_enums
