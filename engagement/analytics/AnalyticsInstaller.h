#pragma once
// The analytics bindings of the application scope. The composition owns the two backends (made
// in both kinds of build) and hands out what these return.
#include <memory>

#include "engagement/Analytics.h"
#include "engagement/analytics/AnalyticsStarter.h"

namespace td {

class CloudAnalytics;

// What every consumer of IAnalyticsService gets: the log-only GameAnalyticsEditorMock in a
// development build (no event reaches a backend), else the fan-out to cloud, then engine.
std::unique_ptr<IAnalyticsService> MakeAnalytics(bool developmentBuild, IAnalyticsService& cloud,
                                                 IAnalyticsService& engine);

// What every consumer of IAnalyticsStarter gets: a GameAnalyticsStarter over the cloud starter.
std::unique_ptr<IAnalyticsStarter> MakeAnalyticsStarter(const CloudAnalytics& cloud);

}  // namespace td
