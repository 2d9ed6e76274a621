#pragma once
// What every fuzz target shares: a quiet log that still counts what the parsers say, and a check
// that turns a broken promise into a crash libFuzzer keeps the input of.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace td::fuzz {

struct LogCount {
    size_t warnings = 0;
    size_t errors = 0;
    size_t blank = 0;  // lines with no text: a reader could not tell what went wrong
};

// Call from LLVMFuzzerInitialize: stderr goes quiet (millions of runs) and counting starts.
void Setup();
// The lines logged since the last call.
LogCount TakeLogCount();

[[noreturn]] void Failed(const char* condition, std::string_view what, const char* file, int line);

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Pieces between `by` bytes, at most `limit` of them (the rest stays in the last one).
std::vector<std::string> Split(std::string_view text, char by, size_t limit);

}  // namespace td::fuzz

#define TD_FUZZ_CHECK(condition, what) \
    ((condition) ? static_cast<void>(0) : ::td::fuzz::Failed(#condition, what, __FILE__, __LINE__))
