#pragma once
// A table-driven state machine for a game's round: rows of (from, event, to), sub-states that inherit
// their parent's rows, entry/exit actions and transition listeners. Everything runs on the frame thread.
//
// One transition, in this order:
//   1. find the row: the current state's own rows, then its ancestors' rows; a row whose guard says no
//      does not match. No row: the unhandled handler runs and nothing else changes.
//   2. exit actions, from the current state up to (not including) the nearest common ancestor of the
//      current state and the destination, innermost first;
//   3. the destination becomes the current state;
//   4. OnTransitioned listeners;
//   5. entry actions, from below the common ancestor down to the destination, outermost first;
//   6. OnTransitionCompleted listeners.
// A re-entry (the current state is the destination) exits and enters the state itself.
//
// Events fired while a transition is under way (by an action, a listener, or anyone a listener notifies)
// are handled at once, inside the running one; the machine rests where the last handled event leads.
// Once a nested event has moved the machine, the outer transition is stale:
//   - stale during its exit actions: it is dropped there (no state change, no listeners, no entries);
//   - stale after taking its destination: its remaining OnTransitioned listeners and entry actions are
//     skipped, since they were meant for a state the machine has left, but its OnTransitionCompleted
//     listeners still run, after those of the nested transition.
// So OnTransitionCompleted runs exactly once for every transition that took its destination.
//
// State and event names in the log come from `ToString(value)` found next to the enum (argument-dependent
// lookup); enums without one are logged as numbers.
#include <any>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

namespace state_machine_detail {

// Hides td's own ToString overloads so only the enum's namespace is searched.
void ToString() = delete;

template <class E>
concept HasToString = requires(E value) {
    { ToString(value) } -> std::convertible_to<std::string_view>;
};

template <class E>
std::string Name(E value) {
    if constexpr (HasToString<E>) {
        return std::string(std::string_view(ToString(value)));
    } else {
        return std::to_string(static_cast<long long>(static_cast<std::underlying_type_t<E>>(value)));
    }
}

}  // namespace state_machine_detail

// The name of an enum value as the state machine logs it.
template <class E>
std::string StateMachineName(E value) {
    return state_machine_detail::Name(value);
}

template <class TState, class TEvent>
class StateMachine {
    static_assert(std::is_enum_v<TState> && std::is_enum_v<TEvent>, "states and events are enums");

public:
    using StateType = TState;
    using EventType = TEvent;

    struct Transition {
        TState Source;
        TState Destination;
        TEvent Trigger;
        std::any Parameter;  // empty unless fired with one
    };

    using Guard = std::function<bool()>;
    using Action = std::function<void()>;
    using TransitionAction = std::function<void(const Transition&)>;
    using UnhandledHandler = std::function<void(TState, TEvent)>;

    // One line of a Permit table; the guard is optional.
    struct Row {
        Row(TState from, TEvent trigger, TState to, Guard when = {})
            : From(from), Trigger(trigger), To(to), When(std::move(when)) {}
        TState From;
        TEvent Trigger;
        TState To;
        Guard When;
    };

    explicit StateMachine(TState initial) : _state(initial) {}
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    TState State() const { return _state; }

    // True in `state` itself and in any of its sub-states, however deep.
    bool IsInState(TState state) const {
        if (_state == state) return true;
        for (int i = Parent(Find(_state)); i >= 0; i = Parent(i))
            if (_configs[i].Id == state) return true;
        return false;
    }

    // Whether Fire(trigger) would be handled now; evaluates guards.
    bool CanFire(TEvent trigger) const { return FindRow(_state, trigger) != nullptr; }

    // --- configuration: any time except while an event is being handled ---

    void Permit(TState from, TEvent trigger, TState to) { AddRow(from, trigger, to, {}); }
    void Permit(std::initializer_list<Row> rows) {
        for (const Row& row : rows) AddRow(row.From, row.Trigger, row.To, row.When);
    }
    void PermitIf(TState from, TEvent trigger, TState to, Guard guard) {
        TD_ASSERT(guard, "PermitIf needs a guard; use Permit for an unconditional row");
        AddRow(from, trigger, to, std::move(guard));
    }

    void SubstateOf(TState child, TState parent) {
        AssertConfigurable();
        TD_ASSERT(child != parent, "a state cannot be its own sub-state");
        const int p = Ensure(parent);
        for (int i = p; i >= 0; i = Parent(i))
            TD_ASSERT(_configs[i].Id != child, "SubstateOf would make a cycle of sub-states");
        Config& config = _configs[Ensure(child)];
        TD_ASSERT(config.Parent < 0 || config.Parent == p, "a state has one parent; it was given another");
        config.Parent = p;
    }

    void OnEntry(TState state, Action action) { _configs[Ensure(state)].Entry.push_back(Wrap(std::move(action))); }
    void OnEntry(TState state, TransitionAction action) {
        AssertConfigurable();
        _configs[Ensure(state)].Entry.push_back(std::move(action));
    }
    void OnExit(TState state, Action action) { _configs[Ensure(state)].Exit.push_back(Wrap(std::move(action))); }
    void OnExit(TState state, TransitionAction action) {
        AssertConfigurable();
        _configs[Ensure(state)].Exit.push_back(std::move(action));
    }

    // After the destination became the current state, before its entry actions.
    void OnTransitioned(TransitionAction listener) {
        AssertConfigurable();
        _transitioned.push_back(std::move(listener));
    }
    // After the entry actions and whatever they fired in turn.
    void OnTransitionCompleted(TransitionAction listener) {
        AssertConfigurable();
        _completed.push_back(std::move(listener));
    }
    // Replaces the default, which logs an error.
    void OnUnhandledTrigger(UnhandledHandler handler) {
        AssertConfigurable();
        _unhandled = std::move(handler);
    }

    // --- running ---

    void Fire(TEvent trigger) { Run(trigger, std::any{}); }
    void Fire(TEvent trigger, std::any parameter) { Run(trigger, std::move(parameter)); }

private:
    struct StoredRow {
        TEvent Trigger;
        TState To;
        Guard When;
    };
    struct Config {
        explicit Config(TState id) : Id(id) {}
        TState Id;
        int Parent = -1;
        std::vector<StoredRow> Rows;
        std::vector<TransitionAction> Entry;
        std::vector<TransitionAction> Exit;
    };

    // Counts nesting so configuration during a transition is caught; survives a throwing action.
    struct FiringScope {
        explicit FiringScope(int& depth) : _depth(depth) { ++_depth; }
        ~FiringScope() { --_depth; }
        FiringScope(const FiringScope&) = delete;
        FiringScope& operator=(const FiringScope&) = delete;
        int& _depth;
    };

    void AssertConfigurable() const {
        // Actions live in vectors being walked while firing; growing them then would pull them from under us.
        TD_ASSERT(_firing == 0, "configure the state machine before firing events, not from its actions");
    }

    static TransitionAction Wrap(Action action) {
        TD_ASSERT(action, "an entry or exit action must be callable");
        return [action = std::move(action)](const Transition&) { action(); };
    }

    int Find(TState state) const {
        for (size_t i = 0; i < _configs.size(); ++i)
            if (_configs[i].Id == state) return static_cast<int>(i);
        return -1;
    }
    int Ensure(TState state) {
        AssertConfigurable();
        const int found = Find(state);
        if (found >= 0) return found;
        _configs.emplace_back(state);
        return static_cast<int>(_configs.size()) - 1;
    }
    int Parent(int index) const { return index < 0 ? -1 : _configs[index].Parent; }

    bool IsAncestorOrSelf(int ancestor, int index) const {
        for (int i = index; i >= 0; i = Parent(i))
            if (i == ancestor) return true;
        return false;
    }
    int CommonAncestor(int a, int b) const {
        for (int i = a; i >= 0; i = Parent(i))
            if (IsAncestorOrSelf(i, b)) return i;
        return -1;
    }

    void AddRow(TState from, TEvent trigger, TState to, Guard guard) {
        Config& config = _configs[Ensure(from)];
        if (!guard) {
            for (const StoredRow& row : config.Rows)
                TD_ASSERT(row.Trigger != trigger || row.When,
                          "this (from, event) pair already has an unguarded row; use PermitIf to tell them apart");
        }
        config.Rows.push_back(StoredRow{trigger, to, std::move(guard)});
    }

    const StoredRow* FindRow(TState state, TEvent trigger) const {
        for (int i = Find(state); i >= 0; i = Parent(i)) {
            for (const StoredRow& row : _configs[i].Rows)
                if (row.Trigger == trigger && (!row.When || row.When())) return &row;
        }
        return nullptr;
    }

    void Run(TEvent trigger, std::any&& parameter) {
        FiringScope scope(_firing);
        const StoredRow* row = FindRow(_state, trigger);
        if (row == nullptr) {
            if (_unhandled) {
                _unhandled(_state, trigger);
            } else {
                Log::Error("State machine error, state={0}, trigger={1}", state_machine_detail::Name(_state),
                           state_machine_detail::Name(trigger));
            }
            return;
        }

        const Transition transition{_state, row->To, trigger, std::move(parameter)};
        const int source = Find(transition.Source);
        const int destination = Find(transition.Destination);
        // A re-entry leaves and enters the state itself, so the boundary is its parent.
        const int common =
            transition.Source == transition.Destination ? Parent(source) : CommonAncestor(source, destination);

        const uint64_t before = _generation;
        for (int i = source; i != common; i = Parent(i)) {
            for (size_t k = 0; k < _configs[i].Exit.size(); ++k) {
                _configs[i].Exit[k](transition);
                if (_generation != before) return;
            }
        }

        _state = transition.Destination;
        const uint64_t mine = ++_generation;

        for (size_t k = 0; k < _transitioned.size() && _generation == mine; ++k) _transitioned[k](transition);
        if (_generation == mine) Enter(destination, common, transition, mine);
        for (size_t k = 0; k < _completed.size(); ++k) _completed[k](transition);
    }

    // Outermost first: recurse to the top, then run on the way down.
    void Enter(int index, int stop, const Transition& transition, uint64_t mine) {
        if (index == stop || index < 0) return;
        Enter(Parent(index), stop, transition, mine);
        for (size_t k = 0; k < _configs[index].Entry.size() && _generation == mine; ++k)
            _configs[index].Entry[k](transition);
    }

    TState _state;
    uint64_t _generation = 0;  // bumped each time a destination is taken; tells a stale transition
    int _firing = 0;
    std::vector<Config> _configs;
    std::vector<TransitionAction> _transitioned;
    std::vector<TransitionAction> _completed;
    UnhandledHandler _unhandled;
};

}  // namespace td
