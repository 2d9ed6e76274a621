/*
 * Fans each analytics call out to the backends one after another, relying on the constructor's
 * null check when it dereferences them.
 */
#include "engagement/analytics/GameAnalyticsService.h"

#include <utility>

#include "engine/core/Errors.h"

namespace td {

GameAnalyticsService::GameAnalyticsService(std::vector<IAnalyticsService*> backends) : _backends(std::move(backends)) {
    for (auto* backend : _backends) TD_ASSERT(backend != nullptr, "GameAnalyticsService takes backends, not nulls");
}

void GameAnalyticsService::TrackEvent(const std::string& name) {
    for (auto* backend : _backends) backend->TrackEvent(name);
}

void GameAnalyticsService::TrackEvent(const std::string& name, const AnalyticsParameters* parameters) {
    // Each backend gets the same pointer and nothing is copied here, so the parameters must stay
    // valid until the loop ends.
    for (auto* backend : _backends) backend->TrackEvent(name, parameters);
}

void GameAnalyticsService::SetUserId(const std::string& userId) {
    for (auto* backend : _backends) backend->SetUserId(userId);
}

}  // namespace td
