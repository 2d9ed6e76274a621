/*
 * Logs a failed assertion with its hint, condition and place, then flushes stderr and ends the
 * process.
 */
#include "engine/core/Errors.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"

namespace td {

void AssertFailed(const char* condition, const char* hint, const char* file, int line) {
    Log::Error(fmt::format("Assertion failed: {} ({}) at {}:{}", hint, condition, file, line));
    std::fflush(stderr);
    std::abort();
}

}  // namespace td
