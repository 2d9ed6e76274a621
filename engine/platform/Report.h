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
    void AddFrame(double updateMicros, double frameMicros, double gameSeconds);
    void SetSection(const std::string& name, nlohmann::json section) { _sections[name] = std::move(section); }

    nlohmann::json ToJson() const;
    bool Write(const std::string& path) const;

    std::size_t Errors() const;
    std::size_t Warnings() const;
    std::uint64_t Frames() const { return _frames; }

    static double MillisSinceProcessStart();
    static long PeakRssKb();

private:
    class CountingSink;
    std::shared_ptr<CountingSink> _counts;
    double _startupMs = -1;
    std::uint64_t _frames = 0;
    double _gameSeconds = 0;
    std::vector<float> _update, _frame;
    nlohmann::json _sections = nlohmann::json::object();
};

// p50, p95 and max of a sample, as {"p50":..,"p95":..,"max":..}.
nlohmann::json Percentiles(std::vector<float> values);

}  // namespace td
