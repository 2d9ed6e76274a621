/*
 * Gives the fuzz targets a counting log sink, a failure that aborts, and helpers that shape input
 * bytes. Setup attaches the sink, and from then on a target empties the counter, runs a parser and
 * takes the count again, so the difference belongs to that parser. The counter and the temp folder
 * live for the whole process and are shared by its runs.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/Log.h"

namespace td::fuzz {

namespace {

class CountingSink final : public ILogSink {
public:
    void Write(LogLevel level, std::string_view text) override {
        if (level == LogLevel::Warning) ++count.warnings;
        if (level == LogLevel::Error) ++count.errors;
        // A blank warning or error is counted here as well as in its own level; lines below
        // Warning are not looked at.
        if (level >= LogLevel::Warning && text.find_first_not_of(" \t\r\n") == std::string_view::npos) ++count.blank;
    }
    LogCount count;
};

std::shared_ptr<CountingSink>& Sink() {
    // One shared sink, so the object the log writes to is the one TakeLogCount reads and resets.
    static auto sink = std::make_shared<CountingSink>();
    return sink;
}

}  // namespace

void Setup() {
    // Above Error: the stderr sink drops everything; the counting sink sees it all.
    Log::SetStderrLevel(static_cast<LogLevel>(static_cast<int>(LogLevel::Error) + 1));
    Log::AddSink(Sink());
}

LogCount TakeLogCount() {
    LogCount count = Sink()->count;
    Sink()->count = {};
    return count;
}

void Failed(const char* condition, std::string_view what, const char* file, int line) {
    // A string_view need not end in a NUL, so its length is passed along with the pointer.
    std::fprintf(stderr, "fuzz check failed: %.*s (%s) at %s:%d\n", static_cast<int>(what.size()), what.data(),
                 condition, file, line);
    // abort does not promise to flush streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

std::vector<std::string> Split(std::string_view text, char by, size_t limit) {
    std::vector<std::string> parts;
    // Stops one short of the limit to leave room for the rest: "a,b,c" split by a comma with limit
    // 2 gives "a" and "b,c". A limit of 0 or 1 returns the whole text as one piece.
    while (parts.size() + 1 < limit) {
        const size_t at = text.find(by);
        if (at == std::string_view::npos) break;
        parts.emplace_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    parts.emplace_back(text);
    return parts;
}

// The last byte decides, so the same input takes the same path when replayed. A final space (32)
// qualifies, a closing brace (125) does not. The size test keeps empty input from being indexed.
bool AlsoPastTheCap(const uint8_t* data, size_t size) { return size > 0 && data[size - 1] % 16 == 0; }

std::string PastTheCap(std::string_view text, size_t cap) {
    // The result is cap + 1 bytes long whatever the input: with cap 4, "ab" gains three spaces,
    // and a longer text is cut to four bytes and gains one.
    std::string padded(text.substr(0, cap));
    padded.resize(cap + 1, ' ');
    return padded;
}

std::string WriteTempFile(const std::string& name, std::string_view bytes) {
    namespace fs = std::filesystem;
    // Never freed: the exit handler that removes it runs after static destructors would have.
    static const std::string* folder = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        auto* dir = new std::string((base / "tumbledew-fuzz-files-XXXXXX").string());
        if (!::mkdtemp(dir->data())) Failed("mkdtemp", "no temp folder for the fuzzer's files", __FILE__, __LINE__);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(*folder, ec);
        });
        return dir;
    }();
    const std::string path = *folder + "/" + name;
    // Reusing a name overwrites the earlier file. The stream closes on return, so the caller can
    // read the path straight away.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace td::fuzz
