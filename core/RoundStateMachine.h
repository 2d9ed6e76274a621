#pragma once
// What every round's state machine shares around its own table: the published current state, the
// "Transition FROM=.. TO=.. BY=.." line, the per-state trace line with can-interrupt, states that
// move straight on, the warning for a refused event, and state and event names from a table.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/ObservableValue.h"
#include "engine/core/StateMachine.h"

namespace td {

// The names of an enum's values 0..Last, in enumerator order; a name too many or too few fails to build.
template <auto Last, class... Names>
constexpr std::array<std::string_view, sizeof...(Names)> NamesUpTo(Names... names) {
    static_assert(sizeof...(Names) == static_cast<std::size_t>(Last) + 1, "one name per enumerator, in order");
    return {std::string_view(names)...};
}

// The name of an enum value from a NamesUpTo table; "?" outside it.
template <class E, std::size_t N>
constexpr std::string_view NameIn(const std::array<std::string_view, N>& names, E value) {
    static_assert(std::is_enum_v<E>, "names are looked up for enum values");
    const auto index = static_cast<std::size_t>(static_cast<std::underlying_type_t<E>>(value));
    return index < N ? names[index] : std::string_view("?");
}

template <class TState, class TEvent>
class RoundStateMachine {
public:
    using Machine = StateMachine<TState, TEvent>;
    using Transition = typename Machine::Transition;

    // `published` is what CurrentState shows before the first transition.
    explicit RoundStateMachine(TState initial) : RoundStateMachine(initial, initial) {}
    RoundStateMachine(TState initial, TState published) : _sm(initial), _current(published) {}
    RoundStateMachine(const RoundStateMachine&) = delete;
    RoundStateMachine& operator=(const RoundStateMachine&) = delete;

    // The table itself: rows, sub-states, entry and exit actions, firing.
    Machine& Table() { return _sm; }
    const Machine& Table() const { return _sm; }

    ReadOnlyObservable<TState> CurrentState() const { return _current.AsReadOnly(); }
    ReadOnlyObservable<bool> CanInterrupt() const { return _canInterrupt.AsReadOnly(); }

    // On every transition: the "Transition FROM=.. TO=.. BY=.." line, then CurrentState takes the
    // destination, before the destination's entry actions run.
    void PublishTransitions() {
        _sm.OnTransitioned([this](const Transition& t) {
            Log::Info("Transition FROM={0} TO={1} BY={2}", StateMachineName(t.Source), StateMachineName(t.Destination),
                      StateMachineName(t.Trigger));
            _current.Set(t.Destination);
        });
    }

    // CurrentState takes the state the machine rests in once each transition has completed.
    void PublishSettledStates() {
        _sm.OnTransitionCompleted([this](const Transition&) { _current.Set(_sm.State()); });
    }

    // "<label> '<number>' STATE=<state>" for each state CurrentState takes, and CanInterrupt true
    // exactly in `interruptible`. Call before anyone else subscribes, so both are current when they hear.
    void TraceStates(std::string label, int number, TState interruptible) {
        _trace = _current.Subscribe([this, label = std::move(label), number, interruptible](TState state) {
            Log::Info("{0} '{1}' STATE={2}", label, number, StateMachineName(state));
            _canInterrupt.Set(state == interruptible);
        });
    }

    // Each of these states fires `event` as soon as it is entered (a round's end moving on to its last state).
    void PassThrough(std::initializer_list<TState> states, TEvent event) {
        for (TState state : states) _sm.OnEntry(state, [this, event] { _sm.Fire(event); });
    }

    // A refused event is a warning naming the state and the event, not an error.
    void WarnOnRefused() {
        _sm.OnUnhandledTrigger([](TState from, TEvent by) {
            Log::Warning("Invalid transition from={0} by={1}", StateMachineName(from), StateMachineName(by));
        });
    }

private:
    Machine _sm;
    ObservableValue<TState> _current;
    ObservableValue<bool> _canInterrupt{false};
    Subscription _trace;
};

}  // namespace td
