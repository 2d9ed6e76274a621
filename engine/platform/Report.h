#pragma once
// Figures of one run, written as JSON at exit (--report). Field names are a contract: later
// features add sections, none renames a field.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace td {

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
    // Keeps every frame's game time and thread time too, for WriteFrameTimes (off: a soak stays flat).
    void KeepFrameSamples() { _keepSamples = true; }
    // One line a frame: frame,game_s,update_us,frame_cpu_us,frame_thread_us (empty when not measured).
    bool WriteFrameTimes(const std::string& path) const;
    void SetSection(const std::string& name, nlohmann::json section) { _sections[name] = std::move(section); }

    nlohmann::json ToJson() const;
    bool Write(const std::string& path) const;

    std::size_t Errors() const;
    std::size_t Warnings() const;
    std::uint64_t Frames() const { return _frames; }

    static double MillisSinceProcessStart();
    static long PeakRssKb();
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
    std::vector<float> _update, _frame;
    std::vector<float> _frameCpu;  // the frame thread's CPU time; the wall time where it can't be told
    std::uint64_t _framesDrawn = 0;
    double _idleCpuMicros = 0, _idleWallMicros = 0;
    bool _keepSamples = false;
    std::vector<float> _gameTimes, _frameThread;  // only with KeepFrameSamples
    nlohmann::json _sections = nlohmann::json::object();
};

// Order statistics of a sample, as {"p50":..,"p95":..,"p99":..,"max":..}.
nlohmann::json Percentiles(std::vector<float> values);

}  // namespace td
