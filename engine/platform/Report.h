#pragma once
// Figures of one run, written as JSON at exit (--report). Field names are a contract: later
// features add sections, none renames a field.
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace td {

// Order statistics of a stream in fixed memory, however long the run: log-spaced buckets 1 % wide
// (from 1 µs to about 3 hours), so p50/p95/p99 come within 0.5 % of the exact order statistic;
// the max is exact.
class PercentileSketch {
public:
    void Add(float value);
    std::uint64_t Count() const { return _count; }
    // As Percentiles gives it: {"p50":..,"p95":..,"p99":..,"max":..}.
    nlohmann::json ToJson() const;

private:
    static constexpr std::size_t Buckets = 2400;
    float Quantile(double q) const;
    std::array<std::uint64_t, Buckets> _counts{};
    std::uint64_t _count = 0;
    float _min = 0, _max = 0;
};

class RunReport {
public:
    RunReport();
    ~RunReport();

    void MarkInteractive();  // the first frame the player can touch
    // Wall times of the frame; frameThreadMicros is the frame thread's own CPU time (negative: not
    // measured), which other programs on a busy machine do not inflate.
    void AddFrame(double updateMicros, double frameMicros, double gameSeconds, double frameThreadMicros = -1);
    // A frame that drew and presented a picture (a still screen draws none).
    void CountDrawn() { ++_framesDrawn; }
    // A span of a still screen: the process's CPU time (all threads) and the wall time it lasted.
    void AddIdleSpan(double processCpuMicros, double wallMicros);
    // Streams one line a frame, frame,game_s,update_us,frame_cpu_us,frame_thread_us (empty when not
    // measured), to path + ".tmp"; FinishFrameTimes puts it at path. Nothing is kept in memory.
    bool StreamFrameTimes(const std::string& path);
    bool FinishFrameTimes();
    void SetSection(const std::string& name, nlohmann::json section) { _sections[name] = std::move(section); }

    nlohmann::json ToJson() const;
    bool Write(const std::string& path) const;

    std::size_t Errors() const;
    std::size_t Warnings() const;
    std::uint64_t Frames() const { return _frames; }

    static double MillisSinceProcessStart();
    static long PeakRssKb();
    static long CurrentRssKb();
    // CPU time of the calling thread, or a negative number where the platform can't tell.
    static double ThreadCpuMicros();
    // CPU time of the whole process, or a negative number where the platform can't tell.
    static double ProcessCpuMicros();

private:
    class CountingSink;
    std::shared_ptr<CountingSink> _counts;
    double _startupMs = -1;
    std::uint64_t _frames = 0;
    double _gameSeconds = 0;
    PercentileSketch _update, _frame;
    PercentileSketch _frameCpu;  // the frame thread's CPU time; the wall time where it can't be told
    std::uint64_t _framesDrawn = 0;
    double _idleCpuMicros = 0, _idleWallMicros = 0;
    std::string _frameTimesPath;
    std::FILE* _frameTimes = nullptr;
    bool _frameTimesFailed = false;
    nlohmann::json _sections = nlohmann::json::object();
};

// Order statistics of a sample, as {"p50":..,"p95":..,"p99":..,"max":..}.
nlohmann::json Percentiles(std::vector<float> values);

}  // namespace td
