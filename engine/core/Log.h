#pragma once
// The system's log. Policy:
//   Error   - something the child or a parent would notice (a picture missing, a broken file).
//   Warning - something went wrong and was recovered from.
//   Info    - the system's own trace lines (the fixed English texts games and services write).
//   Debug   - developer detail, off unless a sink asks for it.
#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace td {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

std::string_view ToString(LogLevel level);

class ILogSink {
public:
    virtual ~ILogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

class Log {
public:
    static void Write(LogLevel level, std::string_view text);

    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Warning(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Debug(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...)); }

    static void AddSink(std::shared_ptr<ILogSink> sink);
    static void RemoveSink(const std::shared_ptr<ILogSink>& sink);
    // The stderr sink is installed at start; tools and tests may quieten it.
    static void SetStderrLevel(LogLevel minimum);
};

// Writes "[level] text" lines to stderr.
class StderrSink final : public ILogSink {
public:
    explicit StderrSink(LogLevel minimum = LogLevel::Info) : _minimum(minimum) {}
    void Write(LogLevel level, std::string_view text) override;
    void SetMinimum(LogLevel minimum) { _minimum = minimum; }

private:
    LogLevel _minimum;
};

// Appends one entry per line ("I text", "W text", "E text") to a file; line breaks inside
// an entry are escaped so a reader can count entries by lines.
class FileSink final : public ILogSink {
public:
    explicit FileSink(const std::string& path, LogLevel minimum = LogLevel::Info);
    ~FileSink() override;
    bool IsOpen() const { return _file != nullptr; }
    void Write(LogLevel level, std::string_view text) override;

private:
    std::FILE* _file = nullptr;
    LogLevel _minimum;
};

// Collects entries for tests and for the run report; installs itself for its lifetime.
class LogCapture final {
public:
    struct Entry {
        LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> Entries() const;
    std::vector<std::string> Lines() const;  // texts only, in order
    bool Contains(std::string_view text) const;  // an entry equal to text
    bool ContainsSubstring(std::string_view text) const;
    size_t Count(LogLevel level) const;
    void Clear();

private:
    class Sink;
    std::shared_ptr<Sink> _sink;
};

}  // namespace td
