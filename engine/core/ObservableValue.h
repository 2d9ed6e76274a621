#pragma once
// Observable values: hold a value, give it to each new subscriber at once, and notify only when
// a new value differs from the old one. Owners keep the ObservableValue; others get a read-only view.
#include <memory>
#include <utility>

#include "engine/core/Observable.h"

namespace td {

template <class T>
class ReadOnlyObservable;

namespace detail {
template <class T>
struct ValueState {
    T value{};
    bool hasValue = true;
    Subject<T> changes;
    Subscription source;  // a derived value's feed, ended with the value
};
}  // namespace detail

template <class T>
class ObservableValue {
public:
    ObservableValue() : _state(std::make_shared<detail::ValueState<T>>()) {}
    explicit ObservableValue(T initial) : ObservableValue() { _state->value = std::move(initial); }
    ObservableValue(const ObservableValue&) = delete;
    ObservableValue& operator=(const ObservableValue&) = delete;

    const T& Value() const { return _state->value; }

    void Set(T value) {
        auto state = _state;
        if (state->hasValue && state->value == value) return;
        state->value = std::move(value);
        state->hasValue = true;
        // Deliver a copy: a subscriber may set the value again while others still wait.
        T delivered = state->value;
        state->changes.OnNext(delivered);
    }
    ObservableValue& operator=(T value) {
        Set(std::move(value));
        return *this;
    }

    template <class F>
    Subscription Subscribe(F&& onNext) const {
        return AsObservable().Subscribe(std::forward<F>(onNext));
    }
    Observable<T> AsObservable() const { return MakeObservable(_state); }
    ReadOnlyObservable<T> AsReadOnly() const { return ReadOnlyObservable<T>(_state); }
    operator ReadOnlyObservable<T>() const { return AsReadOnly(); }

    static Observable<T> MakeObservable(const std::shared_ptr<detail::ValueState<T>>& state) {
        std::weak_ptr<detail::ValueState<T>> weak = state;
        return Observable<T>([weak](const SinkPtr<T>& sink) {
            auto st = weak.lock();
            if (!st) return;
            if (st->hasValue) {
                T current = st->value;
                sink->Next(current);
                if (sink->IsStopped()) return;
            }
            sink->SetUpstream(st->changes.AsObservable().Subscribe([sink](const T& v) { sink->Next(v); }));
        });
    }

private:
    std::shared_ptr<detail::ValueState<T>> _state;
};

template <class T>
class ReadOnlyObservable {
public:
    ReadOnlyObservable() : _state(std::make_shared<detail::ValueState<T>>()) {}
    explicit ReadOnlyObservable(std::shared_ptr<detail::ValueState<T>> state) : _state(std::move(state)) {}

    const T& Value() const { return _state->value; }
    bool HasValue() const { return _state->hasValue; }

    template <class F>
    Subscription Subscribe(F&& onNext) const {
        return AsObservable().Subscribe(std::forward<F>(onNext));
    }
    Observable<T> AsObservable() const { return ObservableValue<T>::MakeObservable(_state); }

    // A value fed by a stream: reads as `initial` and tells nobody until the stream first yields;
    // afterwards it notifies on change only. The feed lives as long as the value.
    static ReadOnlyObservable FromStream(const Observable<T>& source, T initial = T{}) {
        auto state = std::make_shared<detail::ValueState<T>>();
        state->value = std::move(initial);
        state->hasValue = false;
        std::weak_ptr<detail::ValueState<T>> weak = state;
        state->source = source.Subscribe([weak](const T& v) {
            auto st = weak.lock();
            if (!st) return;
            if (st->hasValue && st->value == v) return;
            st->value = v;
            st->hasValue = true;
            st->changes.OnNext(v);
        });
        return ReadOnlyObservable(std::move(state));
    }

private:
    std::shared_ptr<detail::ValueState<T>> _state;
};

}  // namespace td
