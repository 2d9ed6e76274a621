#pragma once
// The application-wide typed signal bus. Firing runs every subscriber of the signal type, in
// subscription order, before Fire returns; a handler that fires again runs that nested.
#include <any>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Observable.h"

namespace td {

class SignalBus {
public:
    template <class T>
    void Declare() {
        auto [it, added] = _subjects.try_emplace(typeid(T));
        TD_ASSERT(added, "a signal type is declared once, at composition");
        it->second = std::make_shared<Subject<T>>();
        _declared.push_back(typeid(T));
    }

    template <class T>
    bool IsDeclared() const {
        return _subjects.contains(typeid(T));
    }

    template <class T>
    void Fire(const T& signal) const {
        Get<T>().OnNext(signal);
    }

    // The handler may take the signal or nothing.
    template <class T, class F>
    Subscription Subscribe(F&& handler) const {
        return Get<T>().Subscribe(std::forward<F>(handler));
    }

    template <class T>
    Observable<T> GetStream() const {
        return Get<T>().AsObservable();
    }

    // Declaration order, for checks of the composition.
    const std::vector<std::type_index>& DeclaredTypes() const { return _declared; }

private:
    template <class T>
    const Subject<T>& Get() const {
        auto it = _subjects.find(typeid(T));
        TD_ASSERT(it != _subjects.end(), "signal fired or subscribed before it was declared; declare it in the signal installer");
        return **std::any_cast<std::shared_ptr<Subject<T>>>(&it->second);
    }

    std::unordered_map<std::type_index, std::any> _subjects;
    std::vector<std::type_index> _declared;
};

}  // namespace td
