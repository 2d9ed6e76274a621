#pragma once
// Fakes shared by the gate's tests and the settings' tests.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engagement/Analytics.h"
#include "engine/core/Random.h"

namespace td::testing {

// Each event as one line: the name, then " key=value" per parameter.
class RecordingAnalytics final : public IAnalyticsService {
public:
    using IAnalyticsService::TrackEvent;
    void TrackEvent(const std::string& name) override { events.push_back(name); }
    void TrackEvent(const std::string& name, const AnalyticsParameters* parameters) override {
        std::string line = name;
        if (parameters)
            for (const auto& [key, value] : *parameters) line += " " + key + "=" + AnalyticsValueText(value);
        events.push_back(line);
    }
    void SetUserId(const std::string&) override {}
    std::vector<std::string> events;
};

// Hands out the given integers and keys in order; a draw outside its range, or past the script,
// fails the test.
class ScriptedRandom final : public IRandom {
public:
    ScriptedRandom(std::vector<int> ranges, std::vector<double> keys)
        : _ranges(ranges.begin(), ranges.end()), _keys(keys.begin(), keys.end()) {}
    int Range(int minInclusive, int maxInclusive) override {
        if (_ranges.empty()) {
            ADD_FAILURE() << "an unscripted Range(" << minInclusive << ", " << maxInclusive << ")";
            return minInclusive;
        }
        int value = _ranges.front();
        _ranges.pop_front();
        EXPECT_GE(value, minInclusive) << "scripted outside Range(" << minInclusive << ", " << maxInclusive << ")";
        EXPECT_LE(value, maxInclusive) << "scripted outside Range(" << minInclusive << ", " << maxInclusive << ")";
        return value;
    }
    double Value() override {
        if (_keys.empty()) {
            ADD_FAILURE() << "an unscripted Value()";
            return 0.5;
        }
        double key = _keys.front();
        _keys.pop_front();
        return key;
    }
    bool Spent() const { return _ranges.empty() && _keys.empty(); }

private:
    std::deque<int> _ranges;
    std::deque<double> _keys;
};

}  // namespace td::testing
