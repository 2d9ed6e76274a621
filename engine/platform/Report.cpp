#include "engine/platform/Report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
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

RunReport::RunReport() : _counts(std::make_shared<CountingSink>()) { Log::AddSink(_counts); }
RunReport::~RunReport() { Log::RemoveSink(_counts); }

double RunReport::MillisSinceProcessStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart).count();
}

long RunReport::PeakRssKb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

void RunReport::MarkInteractive() {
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
    if (processCpuMicros < 0 || wallMicros <= 0) return;
    _idleCpuMicros += processCpuMicros;
    _idleWallMicros += wallMicros;
}

void RunReport::AddFrame(double updateMicros, double frameMicros, double gameSeconds, double frameThreadMicros) {
    ++_frames;
    _gameSeconds = gameSeconds;
    _update.push_back(static_cast<float>(updateMicros));
    _frame.push_back(static_cast<float>(frameMicros));
    _frameCpu.push_back(static_cast<float>(frameThreadMicros >= 0 ? frameThreadMicros : frameMicros));
    if (_keepSamples) {
        _gameTimes.push_back(static_cast<float>(gameSeconds));
        _frameThread.push_back(static_cast<float>(frameThreadMicros));
    }
}

bool RunReport::WriteFrameTimes(const std::string& path) const {
    fmt::memory_buffer out;
    auto to = std::back_inserter(out);
    fmt::format_to(to, "frame,game_s,update_us,frame_cpu_us,frame_thread_us\n");
    for (size_t i = 0; i < _frame.size(); ++i) {
        bool kept = i < _gameTimes.size();
        fmt::format_to(to, "{},", i + 1);
        if (kept) fmt::format_to(to, "{:.4f}", _gameTimes[i]);
        fmt::format_to(to, ",{:.1f},{:.1f},", _update[i], _frame[i]);
        if (kept && _frameThread[i] >= 0) fmt::format_to(to, "{:.1f}", _frameThread[i]);
        out.push_back('\n');
    }
    return WriteFileAtomically(path, fmt::to_string(out));
}

std::size_t RunReport::Errors() const { return _counts->errors; }
std::size_t RunReport::Warnings() const { return _counts->warnings; }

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
        {"frame_cpu_us", Percentiles(_frameCpu)},
        {"frame_wall_us", Percentiles(_frame)},
        {"frames_drawn", _framesDrawn},
        // Null where no span was still, or where the host never waits (a headless run steps at once).
        {"idle_cpu_pct", _idleWallMicros > 0 ? nlohmann::json(100 * _idleCpuMicros / _idleWallMicros) : nlohmann::json()},
        {"idle_seconds", _idleWallMicros / 1e6},
        {"update_us", Percentiles(_update)},
        {"peak_rss_kb", PeakRssKb()},
        {"errors", Errors()},
        {"warnings", Warnings()},
    };
    for (auto& [name, section] : _sections.items()) j[name] = section;
    return j;
}

bool RunReport::Write(const std::string& path) const { return WriteFileAtomically(path, ToJson().dump(2) + "\n"); }

}  // namespace td
