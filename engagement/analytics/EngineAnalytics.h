#pragma once
// The engine's own backend: each event becomes one JSON line appended to a file in the data
// directory, e.g. {"time_ms":1700000000000,"name":"round_started","params":{"title":"Feed"}}.
// Values keep their types (booleans as true/false, no value as null). A line goes out in one
// append, so a crash can only tear the last line, and readers skip a torn line. Past
// maxFileBytes the file becomes fileName + ".1" (replacing the older one) and a new file starts.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engagement/Analytics.h"
#include "engagement/analytics/UtcClock.h"

namespace td {

struct EngineAnalyticsOptions {
    std::string fileName = "analytics.jsonl";
    std::size_t maxFileBytes = 512 * 1024;
};

class EngineAnalytics final : public IAnalyticsService {
public:
    // The file is opened at the first event, so a development build that never sends one writes nothing.
    explicit EngineAnalytics(const std::string& dataDir, EngineAnalyticsOptions options = {},
                             UtcClock clock = SystemUtcMillis);
    ~EngineAnalytics() override;
    EngineAnalytics(const EngineAnalytics&) = delete;
    EngineAnalytics& operator=(const EngineAnalytics&) = delete;

    using IAnalyticsService::TrackEvent;
    void TrackEvent(const std::string& name) override;
    void TrackEvent(const std::string& name, const AnalyticsParameters* parameters) override;
    // Written into the lines that follow; only what it is given.
    void SetUserId(const std::string& userId) override;

    const std::string& Path() const { return _path; }
    std::string RotatedPath() const { return _path + ".1"; }

    // The events of path + ".1", then of path, oldest first; lines that are not a JSON object are skipped.
    static std::vector<nlohmann::ordered_json> ReadEvents(const std::string& path);

private:
    void Append(const nlohmann::ordered_json& line);
    bool Open();
    void Close();

    std::string _path;
    EngineAnalyticsOptions _options;
    UtcClock _clock;
    std::string _userId;
    int _fd = -1;
    std::size_t _size = 0;
    bool _tornTail = false;    // the file does not end in a line break
    bool _openFailed = false;  // logged once until an open succeeds
};

}  // namespace td
