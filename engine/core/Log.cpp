/*
 * Passes each log entry to a shared list of sinks, which starts with the one for stderr. The list
 * is guarded by a mutex that is held only while it is copied or changed, not while sinks write.
 * Each sink applies its own level or, like the capture, keeps everything. The capture joins the
 * list when constructed and leaves it when destroyed.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace td {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<ILogSink>> sinks;
    // Held here as well as in the list, so its level can still be set after it has been removed
    // from the list.
    std::shared_ptr<StderrSink> stderrSink = std::make_shared<StderrSink>();
    Registry() { sinks.push_back(stderrSink); }
};

Registry& GetRegistry() {
    // Built on first use, so code that logs during static initialisation finds the list ready.
    static Registry registry;
    return registry;
}

char Letter(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return 'D';
        case LogLevel::Info: return 'I';
        case LogLevel::Warning: return 'W';
        case LogLevel::Error: return 'E';
    }
    return '?';
}

}  // namespace

std::string_view ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    // Sinks are copied so a sink may log or remove itself without deadlocking.
    std::vector<std::shared_ptr<ILogSink>> sinks;
    {
        auto& registry = GetRegistry();
        std::lock_guard lock(registry.mutex);
        sinks = registry.sinks;
    }
    // The copy also keeps a sink alive through its Write. A sink removed meanwhile by another
    // thread may therefore still receive this entry.
    for (auto& sink : sinks) sink->Write(level, text);
}

void Log::AddSink(std::shared_ptr<ILogSink> sink) {
    auto& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    registry.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<ILogSink>& sink) {
    auto& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    // Compares pointers and removes every match, so a sink added twice is gone after one call.
    std::erase(registry.sinks, sink);
}

void Log::SetStderrLevel(LogLevel minimum) {
    auto& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    registry.stderrSink->SetMinimum(minimum);
}

void StderrSink::Write(LogLevel level, std::string_view text) {
    if (level < _minimum) return;
    // A string_view need not end in a zero, hence the explicit length. The level names are
    // literals, so their data does end in one.
    std::fprintf(stderr, "[%s] %.*s\n", ToString(level).data(), static_cast<int>(text.size()), text.data());
}

FileSink::FileSink(const std::string& path, LogLevel minimum) : _minimum(minimum) {
    _file = std::fopen(path.c_str(), "a");
}

FileSink::~FileSink() {
    if (_file) std::fclose(_file);
}

void FileSink::Write(LogLevel level, std::string_view text) {
    if (!_file || level < _minimum) return;
    std::string line;
    // Three extra bytes for the letter, the space and the line end; escaped breaks may make the
    // line grow further.
    line.reserve(text.size() + 3);
    line += Letter(level);
    line += ' ';
    for (char c : text) {
        if (c == '\n') line += "\\n";
        else if (c == '\r') line += "\\r";
        else line += c;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), _file);
    // Flushed per entry, so the lines before a crash have already left the process's buffer.
    std::fflush(_file);
}

// Has its own mutex because entries arrive outside the registry's lock, possibly from several
// threads while a test reads them.
class LogCapture::Sink final : public ILogSink {
public:
    void Write(LogLevel level, std::string_view text) override {
        std::lock_guard lock(mutex);
        entries.push_back({level, std::string(text)});
    }
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

LogCapture::LogCapture() : _sink(std::make_shared<Sink>()) { Log::AddSink(_sink); }
// After this a Write already under way may still hold the sink, which is why it is shared and not
// a plain member.
LogCapture::~LogCapture() { Log::RemoveSink(_sink); }

std::vector<LogCapture::Entry> LogCapture::Entries() const {
    std::lock_guard lock(_sink->mutex);
    // Returns a copy made under the lock, so the queries below can walk it while new entries
    // arrive.
    return _sink->entries;
}

std::vector<std::string> LogCapture::Lines() const {
    std::vector<std::string> lines;
    for (auto& e : Entries()) lines.push_back(e.text);
    return lines;
}

bool LogCapture::Contains(std::string_view text) const {
    auto entries = Entries();
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.text == text; });
}

bool LogCapture::ContainsSubstring(std::string_view text) const {
    auto entries = Entries();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& e) { return e.text.find(text) != std::string::npos; });
}

size_t LogCapture::Count(LogLevel level) const {
    auto entries = Entries();
    return static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.level == level; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(_sink->mutex);
    _sink->entries.clear();
}

}  // namespace td
