#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace td {

// Ends what it stands for (a subscription, a timer) when disposed or destroyed.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> dispose) : _dispose(std::move(dispose)) {}
    Subscription(Subscription&& other) noexcept : _dispose(std::exchange(other._dispose, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Dispose();
            _dispose = std::exchange(other._dispose, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Dispose(); }

    void Dispose() {
        if (auto dispose = std::exchange(_dispose, nullptr)) dispose();
    }
    // Lets the subscription run on until its source completes; for work not tied to an owner.
    void Detach() { _dispose = nullptr; }
    bool IsActive() const { return static_cast<bool>(_dispose); }

private:
    std::function<void()> _dispose;
};

// A group of subscriptions ended together, last added first.
class Subscriptions {
public:
    Subscriptions() = default;
    Subscriptions(Subscriptions&&) = default;
    Subscriptions& operator=(Subscriptions&& other) noexcept {
        if (this != &other) {
            Clear();
            _items = std::move(other._items);
        }
        return *this;
    }
    ~Subscriptions() { Clear(); }

    void Add(Subscription subscription) { _items.push_back(std::move(subscription)); }
    Subscriptions& operator+=(Subscription subscription) {
        Add(std::move(subscription));
        return *this;
    }
    void Clear() {
        auto items = std::move(_items);
        _items.clear();
        while (!items.empty()) {
            items.back().Dispose();
            items.pop_back();
        }
    }
    bool Empty() const { return _items.empty(); }
    size_t Size() const { return _items.size(); }

private:
    std::vector<Subscription> _items;
};

}  // namespace td

namespace td {

// For work that outlives its starter on purpose (a timer left running after a stop): the work
// checks the token and does nothing once its owner is gone.
class AliveToken {
public:
    AliveToken() : _token(std::make_shared<char>(0)) {}
    AliveToken(const AliveToken&) = delete;
    AliveToken& operator=(const AliveToken&) = delete;
    std::weak_ptr<char> Watch() const { return _token; }

private:
    std::shared_ptr<char> _token;
};

}  // namespace td
