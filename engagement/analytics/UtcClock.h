#pragma once
// Wall-clock UTC time for event stamps and the first-start record. Injected, so tests pass their own.
#include <chrono>
#include <cstdint>
#include <functional>

namespace td {

// Milliseconds since 1970-01-01 00:00 UTC.
using UtcClock = std::function<std::int64_t()>;

inline std::int64_t SystemUtcMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace td
