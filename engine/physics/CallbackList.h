#pragma once
// Handlers kept by the physics and particle notices. Each Add gives a Subscription; handlers may
// add or remove handlers (their own included) while the list is being invoked.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Subscription.h"

namespace td {

template <class... Args>
class CallbackList {
public:
    using Handler = std::function<void(Args...)>;

    Subscription Add(Handler handler) {
        auto entry = std::make_shared<Entry>(Entry{std::move(handler), true});
        _entries->push_back(entry);
        std::weak_ptr<Entries> list = _entries;
        std::weak_ptr<Entry> weakEntry = entry;
        return Subscription([list, weakEntry] {
            auto entries = list.lock();
            auto removed = weakEntry.lock();
            if (!entries || !removed) return;
            removed->alive = false;
            std::erase(*entries, removed);
        });
    }

    void Invoke(Args... args) {
        // A snapshot, so a handler that subscribes another does not see it called this time.
        auto snapshot = *_entries;
        for (auto& entry : snapshot)
            if (entry->alive) entry->handler(args...);
    }

    void Clear() {
        for (auto& entry : *_entries) entry->alive = false;
        _entries->clear();
    }

    bool Empty() const { return _entries->empty(); }

private:
    struct Entry {
        Handler handler;
        bool alive;
    };
    using Entries = std::vector<std::shared_ptr<Entry>>;
    std::shared_ptr<Entries> _entries = std::make_shared<Entries>();
};

}  // namespace td
