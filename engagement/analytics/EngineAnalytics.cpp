/*
 * Appends events to a local file, one JSON object per line, and reads them back. TrackEvent builds
 * the line and Append writes it, opening the file on first use through Open and renaming it once
 * it would grow past the limit. Open sets _size and _tornTail from the file on disk, and Append
 * keeps both current after each write, so the next append knows when to rotate and whether to end
 * a broken line first. ReadEvents is separate from that state and works from a path.
 */
#include "engagement/analytics/EngineAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/core/AtomicFile.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

namespace {

using Json = nlohmann::ordered_json;

// No value becomes JSON null here, so an event with such a parameter is still written.
Json ToJson(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<V, std::uint8_t>)
                return static_cast<unsigned>(v);
            else
                return v;
        },
        value);
}

// Whole line or an error; a signal between parts of one write does not split the line.
bool WriteAll(int fd, const char* data, size_t size, size_t& written) {
    // Counts bytes even when the call fails, because Append needs to know how much of the line
    // reached the file.
    written = 0;
    while (written < size) {
        ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// Rotation keeps each file near maxFileBytes; far more than that is not ours.
constexpr size_t MaxEventsFileBytes = 16 * 1024 * 1024;

void ReadInto(const std::string& path, std::vector<Json>& events, size_t& skipped) {
    FileRead read = ReadRegularFile(path, MaxEventsFileBytes);
    // No warning: before the first rotation there is no rotated file to read.
    if (read.status == ReadStatus::Missing) return;
    if (!read.Ok()) {
        Log::Warning("EngineAnalytics: '{}' is refused ({})", path, read.reason);
        return;
    }
    std::istringstream lines(read.bytes);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        // With exceptions off, a half-written line comes back as discarded and is counted, and
        // reading goes on with the next line.
        Json event = Json::parse(line, nullptr, false);
        if (event.is_discarded() || !event.is_object()) {
            ++skipped;
            continue;
        }
        events.push_back(std::move(event));
    }
}

}  // namespace

// The path reads options.fileName before `options` is moved from. Members are initialised in the
// order of their declaration, so _path must stay declared before _options.
EngineAnalytics::EngineAnalytics(const std::string& dataDir, EngineAnalyticsOptions options, UtcClock clock)
    : _path((std::filesystem::path(dataDir) / options.fileName).string()),
      _options(std::move(options)),
      _clock(std::move(clock)) {
    TD_ASSERT(!_options.fileName.empty(), "EngineAnalyticsOptions: fileName names the events file");
    TD_ASSERT(_clock, "EngineAnalytics needs a clock; pass SystemUtcMillis");
}

EngineAnalytics::~EngineAnalytics() { Close(); }

void EngineAnalytics::TrackEvent(const std::string& name) {
    Json line;
    line["time_ms"] = _clock();
    line["name"] = name;
    if (!_userId.empty()) line["user_id"] = _userId;
    Append(line);
}

void EngineAnalytics::TrackEvent(const std::string& name, const AnalyticsParameters* parameters) {
    if (!parameters) return TrackEvent(name);
    Json params = Json::object();
    for (auto& [key, value] : *parameters) params[key] = ToJson(value);
    Json line;
    line["time_ms"] = _clock();
    line["name"] = name;
    if (!_userId.empty()) line["user_id"] = _userId;
    line["params"] = std::move(params);
    Append(line);
}

void EngineAnalytics::SetUserId(const std::string& userId) { _userId = userId; }

bool EngineAnalytics::Open() {
    if (_fd >= 0) return true;
    std::error_code ec;
    // The error code is not read: if the directory is missing, the open below fails and reports
    // it.
    std::filesystem::create_directories(std::filesystem::path(_path).parent_path(), ec);
    // Never through a link, never blocked by a FIFO: such a thing is moved aside once, then we start afresh.
    constexpr int flags = O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    _fd = ::open(_path.c_str(), flags, 0644);
    struct stat info {};
    const bool opened = _fd >= 0 && ::fstat(_fd, &info) == 0;
    // With O_NOFOLLOW, open fails with ELOOP when the last part of the path is a symbolic link.
    // Other odd kinds, such as a FIFO, open and are caught by their mode.
    if ((!opened && errno == ELOOP) || (opened && !S_ISREG(info.st_mode))) {
        Close();
        std::string moveError;
        if (auto aside = MoveFileAside(_path, ".not-a-file", moveError)) {
            Log::Warning("EngineAnalytics: '{}' was not a regular file; it is kept as '{}'", _path, *aside);
            // O_EXCL accepts only a newly created file, so anything that has appeared at the path
            // meanwhile makes this fail.
            _fd = ::open(_path.c_str(), flags | O_EXCL, 0644);
        } else {
            // The move may leave any errno behind; this sets the reason that the warning below
            // prints.
            errno = EEXIST;
        }
    }
    // Checks again for both ways to get here and fills `info` for the size. A failure is logged
    // once until an open succeeds, though each later append tries again.
    if (_fd < 0 || ::fstat(_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (!_openFailed)
            Log::Warning("EngineAnalytics: can't open '{}': {}; events are dropped", _path, std::strerror(errno));
        _openFailed = true;
        Close();
        return false;
    }
    _openFailed = false;
    _size = static_cast<size_t>(info.st_size);
    // A crash may have left half a line; the next line must not be glued onto it.
    char last = '\n';
    // In a file of 120 bytes this reads byte 119; anything but a newline there means an unfinished
    // line.
    _tornTail = _size > 0 && ::pread(_fd, &last, 1, static_cast<off_t>(_size - 1)) == 1 && last != '\n';
    return true;
}

void EngineAnalytics::Close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

void EngineAnalytics::Append(const Json& event) {
    std::string line = event.dump(-1, ' ', false, Json::error_handler_t::replace);
    line.push_back('\n');
    if (!Open()) return;
    // With a limit of 1000 and 950 bytes in the file, a 50-byte line still fits and a 51-byte one
    // rotates. An empty file takes a line of any length, since rotating it would gain nothing.
    if (_size > 0 && _size + line.size() > _options.maxFileBytes) {
        Close();
        // The descriptor is closed first because it would follow the renamed file. Rename replaces
        // an earlier rotated file; if it fails, Open takes up the same file and the line is added
        // there.
        if (std::rename(_path.c_str(), RotatedPath().c_str()) != 0)
            Log::Warning("EngineAnalytics: can't rotate '{}': {}", _path, std::strerror(errno));
        if (!Open()) return;
    }
    // Ends the broken line, so that only that one is lost to the reader and not this event too.
    if (_tornTail) line.insert(line.begin(), '\n');
    size_t written = 0;
    const bool ok = WriteAll(_fd, line.data(), line.size(), written);
    _size += written;
    if (!ok) {
        Log::Warning("EngineAnalytics: can't append to '{}': {}", _path, std::strerror(errno));
        // If the write stopped just after the added newline, the tail is whole again. With nothing
        // written the file is unchanged, and so is the flag.
        if (written > 0) _tornTail = line[written - 1] != '\n';
        return;
    }
    _tornTail = false;
}

std::vector<Json> EngineAnalytics::ReadEvents(const std::string& path) {
    std::vector<Json> events;
    size_t skipped = 0;
    // The rotated file holds the older events, so reading it first keeps them in the order
    // written.
    ReadInto(path + ".1", events, skipped);
    ReadInto(path, events, skipped);
    if (skipped > 0) Log::Info("EngineAnalytics: skipped {} unreadable lines of '{}'", skipped, path);
    return events;
}

}  // namespace td
