/*
 * Draws reals and integers from one shared engine, so the order of calls decides a seeded run's
 * results.
 */
#include "engine/core/Random.h"

#include "engine/core/Errors.h"

namespace td {

double Random::Value() {
    // 2^53 + 1 equally spaced values from 0 to 1 inclusive.
    constexpr std::uint64_t steps = std::uint64_t{1} << 53;
    std::uniform_int_distribution<std::uint64_t> pick(0, steps);
    // Exact, since integers up to 2^53 convert to double without rounding.
    return static_cast<double>(pick(_engine)) / static_cast<double>(steps);
}

int Random::Range(int minInclusive, int maxInclusive) {
    TD_ASSERT(minInclusive <= maxInclusive, "Range needs min <= max");
    std::uniform_int_distribution<int> pick(minInclusive, maxInclusive);
    return pick(_engine);
}

}  // namespace td
