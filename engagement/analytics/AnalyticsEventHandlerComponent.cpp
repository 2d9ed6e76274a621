/*
 * Sends an event by name, or the configured one, through the service that Init must supply before
 * the first tracking call.
 */
#include "engagement/analytics/AnalyticsEventHandlerComponent.h"

#include "engine/core/Errors.h"

namespace td {

IAnalyticsService& AnalyticsEventHandlerComponent::Analytics() const {
    TD_ASSERT(_analytics != nullptr, "call Init with the analytics service when building the node");
    return *_analytics;
}

void AnalyticsEventHandlerComponent::TrackEvent(const std::string& eventName) { Analytics().TrackEvent(eventName); }

void AnalyticsEventHandlerComponent::Track() {
    // The parameter name decides: a value set without a name is not sent.
    if (_parameterName.empty()) {
        Analytics().TrackEvent(_eventName);
        return;
    }
    Analytics().TrackEvent(_eventName, AnalyticsParameters{{_parameterName, _value}});
}

}  // namespace td
