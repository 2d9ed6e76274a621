/*
 * Chooses the analytics service and starter the application uses: a logging mock for development
 * builds, otherwise one service over both backends.
 */
#include "engagement/analytics/AnalyticsInstaller.h"

#include <vector>

#include "engagement/analytics/CloudAnalytics.h"
#include "engagement/analytics/GameAnalyticsService.h"

namespace td {

std::unique_ptr<IAnalyticsService> MakeAnalytics(bool developmentBuild, IAnalyticsService& cloud,
                                                 IAnalyticsService& engine) {
    if (developmentBuild) return std::make_unique<GameAnalyticsEditorMock>();
    // The vector holds plain pointers to objects the caller owns, cloud first.
    return std::make_unique<GameAnalyticsService>(std::vector<IAnalyticsService*>{&cloud, &engine});
}

std::unique_ptr<IAnalyticsStarter> MakeAnalyticsStarter(const CloudAnalytics& cloud) {
    std::vector<std::unique_ptr<IAnalyticsStarter>> starters;
    // The starter keeps a reference to `cloud`, so `cloud` must outlive it.
    starters.push_back(std::make_unique<CloudAnalyticsStarter>(cloud));
    return std::make_unique<GameAnalyticsStarter>(std::move(starters));
}

}  // namespace td
