/*
 * Collects timing, memory and log figures during a run and turns them into JSON on demand.
 * AddFrame feeds three fixed-size sketches and, while a stream is open, appends one CSV line;
 * ToJson reads the sketches, idle sums and log counts as they stand when called. The stream has an
 * order: StreamFrameTimes opens a temporary file, AddFrame fills it, and FinishFrameTimes gives it
 * its final name. A negative CPU time means not measured, from the clock helpers through to the
 * sums.
 */
#include "engine/platform/Report.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>

#include <fmt/format.h>

#include "engine/core/AtomicFile.h"

namespace td {

namespace {
// As close to the process start as static initialisation gets.
const auto kProcessStart = std::chrono::steady_clock::now();
}  // namespace

class RunReport::CountingSink final : public ILogSink {
public:
    void Write(LogLevel level, std::string_view) override {
        if (level == LogLevel::Error) ++errors;
        if (level == LogLevel::Warning) ++warnings;
    }
    std::size_t errors = 0, warnings = 0;
};

namespace {

constexpr double BucketGrowth = 1.01;
const double LogGrowth = std::log(BucketGrowth);

}  // namespace

void PercentileSketch::Add(float value) {
    if (!(value >= 0)) value = 0;  // NaN and negatives (a clock that stepped back) count as nothing
    size_t bucket = 0;
    // Bucket 0 holds values below 1; bucket b above it covers 1.01^(b-1) up to 1.01^b. For 100,
    // log(100) / log(1.01) is about 462.8, so it lands in bucket 463. Values past the table's end
    // share the last bucket.
    if (value >= 1) bucket = std::min(Buckets - 1, 1 + static_cast<size_t>(std::log(double{value}) / LogGrowth));
    ++_counts[bucket];
    _min = _count == 0 ? value : std::min(_min, value);
    _max = _count == 0 ? value : std::max(_max, value);
    ++_count;
}

// Needs at least one value, since _count - 1 would wrap at zero; ToJson checks that first.
float PercentileSketch::Quantile(double q) const {
    // The rank Percentiles takes: round(q * (n - 1)).
    const auto rank = static_cast<std::uint64_t>(q * static_cast<double>(_count - 1) + 0.5);
    std::uint64_t seen = 0;
    for (size_t bucket = 0; bucket < Buckets; ++bucket) {
        seen += _counts[bucket];
        // rank counts from zero, so the wanted bucket is the first whose running total exceeds it.
        // With 5 values p50 has rank 2, and the search stops once 3 are seen.
        if (seen <= rank) continue;
        const double middle = bucket == 0 ? 0.5 : std::pow(BucketGrowth, static_cast<double>(bucket) - 0.5);
        // Bucket 463 gives a middle of about 99.7; if 100 was the only value, clamping to the true
        // range brings back 100.
        return std::clamp(static_cast<float>(middle), _min, _max);
    }
    return _max;
}

nlohmann::json PercentileSketch::ToJson() const {
    if (_count == 0) return {{"p50", 0}, {"p95", 0}, {"p99", 0}, {"max", 0}};
    return {{"p50", Quantile(0.5)}, {"p95", Quantile(0.95)}, {"p99", Quantile(0.99)}, {"max", _max}};
}

RunReport::RunReport() : _counts(std::make_shared<CountingSink>()) { Log::AddSink(_counts); }
RunReport::~RunReport() {
    // A stream that was never finished is closed here but keeps its .tmp name.
    if (_frameTimes) std::fclose(_frameTimes);
    Log::RemoveSink(_counts);
}

double RunReport::MillisSinceProcessStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart).count();
}

namespace {

// The label inside the format picks the line. Gives 0 when the file can't be opened or no line
// matches.
long StatusKb(const char* format) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, format, &kb) == 1) break;
    std::fclose(f);
    return kb;
}

}  // namespace

long RunReport::PeakRssKb() { return StatusKb("VmHWM: %ld kB"); }
long RunReport::CurrentRssKb() { return StatusKb("VmRSS: %ld kB"); }

void RunReport::MarkInteractive() {
    // Only the first call counts; -1 stands for not reached yet, and the report shows it as it is.
    if (_startupMs < 0) _startupMs = MillisSinceProcessStart();
}

#if defined(CLOCK_THREAD_CPUTIME_ID) && !defined(__EMSCRIPTEN__)
namespace {
double ClockMicros(clockid_t clock) {
    timespec t{};
    if (clock_gettime(clock, &t) != 0) return -1;
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}
}  // namespace

double RunReport::ThreadCpuMicros() { return ClockMicros(CLOCK_THREAD_CPUTIME_ID); }
double RunReport::ProcessCpuMicros() { return ClockMicros(CLOCK_PROCESS_CPUTIME_ID); }
#else
double RunReport::ThreadCpuMicros() { return -1; }
double RunReport::ProcessCpuMicros() { return -1; }
#endif

void RunReport::AddIdleSpan(double processCpuMicros, double wallMicros) {
    // An unmeasured span leaves both sums alone, so the ratio in ToJson compares like with like:
    // 20,000 µs of CPU over 1,000,000 µs gives 2 %.
    if (processCpuMicros < 0 || wallMicros <= 0) return;
    _idleCpuMicros += processCpuMicros;
    _idleWallMicros += wallMicros;
}

void RunReport::AddFrame(double updateMicros, double frameMicros, double gameSeconds, double frameThreadMicros) {
    ++_frames;
    _gameSeconds = gameSeconds;
    _update.Add(static_cast<float>(updateMicros));
    _frame.Add(static_cast<float>(frameMicros));
    _frameCpu.Add(static_cast<float>(frameThreadMicros >= 0 ? frameThreadMicros : frameMicros));
    if (!_frameTimes) return;
    fmt::memory_buffer line;
    fmt::format_to(std::back_inserter(line), "{},{:.4f},{:.1f},{:.1f},", _frames, gameSeconds,
                   static_cast<float>(updateMicros), static_cast<float>(frameMicros));
    // An unmeasured thread time leaves the last field empty but keeps the comma before it, so the
    // line still has five columns, as in 3,1.5000,200.0,900.0,
    if (frameThreadMicros >= 0) fmt::format_to(std::back_inserter(line), "{:.1f}", static_cast<float>(frameThreadMicros));
    line.push_back('\n');
    // One short write marks the whole stream as failed, and FinishFrameTimes then drops the file.
    if (std::fwrite(line.data(), 1, line.size(), _frameTimes) != line.size()) _frameTimesFailed = true;
}

bool RunReport::StreamFrameTimes(const std::string& path) {
    const std::string temp = path + ".tmp";
    std::error_code ec;
    if (auto parent = std::filesystem::path(path).parent_path(); !parent.empty())
        std::filesystem::create_directories(parent, ec);
    ::unlink(temp.c_str());  // one left by a killed run, or a planted link: the name goes, not its target
    // O_EXCL makes the open fail if the name exists again after the unlink, so the stream only
    // ever starts in a file created here.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    _frameTimes = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!_frameTimes) {
        Log::Error("Report: can't write the frame times '{}' ({})", temp, std::strerror(errno));
        // fdopen takes over the descriptor only on success. The log call comes first because close
        // may change errno.
        if (fd >= 0) ::close(fd);
        return false;
    }
    _frameTimesPath = path;
    _frameTimesFailed = std::fputs("frame,game_s,update_us,frame_cpu_us,frame_thread_us\n", _frameTimes) < 0;
    return true;
}

bool RunReport::FinishFrameTimes() {
    if (!_frameTimes) return false;
    // Flushing first brings out write errors still waiting in the buffer; fclose runs whatever the
    // result, so the handle is released either way.
    const bool written = std::fflush(_frameTimes) == 0 && !_frameTimesFailed;
    const bool closed = std::fclose(_frameTimes) == 0;
    // Cleared so that the destructor doesn't close it again and later AddFrame calls write
    // nothing.
    _frameTimes = nullptr;
    const std::string temp = _frameTimesPath + ".tmp";
    if (!written || !closed || std::rename(temp.c_str(), _frameTimesPath.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

std::size_t RunReport::Errors() const { return _counts->errors; }
std::size_t RunReport::Warnings() const { return _counts->warnings; }

// Sorts its own copy, so the caller's order stays. The rank rounds to nearest: with 4 values p50
// takes 0.5 * 3 + 0.5 = 2, the third smallest.
nlohmann::json Percentiles(std::vector<float> values) {
    if (values.empty()) return {{"p50", 0}, {"p95", 0}, {"p99", 0}, {"max", 0}};
    std::sort(values.begin(), values.end());
    auto at = [&](double q) { return values[std::min(values.size() - 1, static_cast<size_t>(q * (values.size() - 1) + 0.5))]; };
    return {{"p50", at(0.5)}, {"p95", at(0.95)}, {"p99", at(0.99)}, {"max", values.back()}};
}

nlohmann::json RunReport::ToJson() const {
    nlohmann::json j = {
        {"startup_ms", _startupMs},
        {"frames", _frames},
        {"game_seconds", _gameSeconds},
        {"frame_cpu_us", _frameCpu.ToJson()},
        {"frame_wall_us", _frame.ToJson()},
        {"frames_drawn", _framesDrawn},
        // Null where no span was still, or where the host never waits (a headless run steps at once).
        {"idle_cpu_pct", _idleWallMicros > 0 ? nlohmann::json(100 * _idleCpuMicros / _idleWallMicros) : nlohmann::json()},
        {"idle_seconds", _idleWallMicros / 1e6},
        {"update_us", _update.ToJson()},
        {"peak_rss_kb", PeakRssKb()},
        {"errors", Errors()},
        {"warnings", Warnings()},
    };
    // Sections go in last, so one named like a built-in field replaces it.
    for (auto& [name, section] : _sections.items()) j[name] = section;
    return j;
}

bool RunReport::Write(const std::string& path) const { return WriteFileAtomically(path, ToJson().dump(2) + "\n"); }

}  // namespace td
