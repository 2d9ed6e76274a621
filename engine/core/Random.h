#pragma once
// Random source for the games: injectable, seedable, uniform over [0, 1] with both ends included.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace td {

class IRandom {
public:
    virtual ~IRandom() = default;
    virtual double Value() = 0;                           // uniform in [0, 1], both ends included
    virtual int Range(int minInclusive, int maxInclusive) = 0;  // uniform integer
};

class Random final : public IRandom {
public:
    explicit Random(std::uint64_t seed = std::random_device{}()) : _engine(seed) {}
    double Value() override;
    int Range(int minInclusive, int maxInclusive) override;
    void Seed(std::uint64_t seed) { _engine.seed(seed); }

private:
    std::mt19937_64 _engine;
};

// Gives every item a fresh random key, sorts stably by it and takes the first `count`: every
// subset is equally likely and ties keep the items' own order.
template <class T>
std::vector<T> TakeRandom(const std::vector<T>& items, size_t count, IRandom& random) {
    std::vector<std::pair<double, size_t>> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) keys.emplace_back(random.Value(), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> taken;
    taken.reserve(std::min(count, items.size()));
    for (size_t i = 0; i < keys.size() && taken.size() < count; ++i) taken.push_back(items[keys[i].second]);
    return taken;
}

template <class T>
std::vector<T> ShuffleByKeys(const std::vector<T>& items, IRandom& random) {
    return TakeRandom(items, items.size(), random);
}

}  // namespace td
