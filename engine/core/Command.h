#pragma once
// Commands: stateless streams of executions, delivered to current subscribers only.
// A command may be enabled by an observable flag; a disabled command ignores Execute.
#include <optional>

#include "engine/core/ObservableValue.h"

namespace td {

template <class T = Unit>
class Command {
public:
    Command() = default;
    explicit Command(ReadOnlyObservable<bool> canExecute) : _canExecute(std::move(canExecute)) {}
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    bool CanExecute() const { return !_canExecute || _canExecute->Value(); }

    bool Execute(const T& value) const
        requires(!std::is_same_v<T, Unit>)
    {
        if (!CanExecute()) return false;
        _subject.OnNext(value);
        return true;
    }
    bool Execute() const
        requires std::is_same_v<T, Unit>
    {
        if (!CanExecute()) return false;
        _subject.OnNext(Unit{});
        return true;
    }

    template <class F>
    Subscription Subscribe(F&& onNext) const {
        return _subject.Subscribe(std::forward<F>(onNext));
    }
    Observable<T> AsObservable() const { return _subject.AsObservable(); }

private:
    Subject<T> _subject;
    std::optional<ReadOnlyObservable<bool>> _canExecute;
};

}  // namespace td
