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

// One input in sixteen is also tried padded with spaces to one byte past a reader's cap: the cap
// must refuse it before any parser sees it (libFuzzer's inputs are far shorter than the caps).
bool AlsoPastTheCap(const uint8_t* data, size_t size);
std::string PastTheCap(std::string_view text, size_t cap);
// Writes bytes to a file of this name in a temp folder of the fuzzer's own; returns its path.
std::string WriteTempFile(const std::string& name, std::string_view bytes);

}  // namespace td::fuzz

#define TD_FUZZ_CHECK(condition, what) \
    ((condition) ? static_cast<void>(0) : ::td::fuzz::Failed(#condition, what, __FILE__, __LINE__))
