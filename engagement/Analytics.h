#pragma once
// Analytics values as text and the development backend; the interface and event names are in
// core/IAnalyticsService.h.
#include <string>

#include "core/IAnalyticsService.h"

namespace td {

// "True"/"False" for booleans, decimal numbers, strings as they are, "" for no value.
std::string AnalyticsValueText(const AnalyticsValue& value);

// The development backend: events go to the log only.
class GameAnalyticsEditorMock final : public IAnalyticsService {
public:
    using IAnalyticsService::TrackEvent;
    void TrackEvent(const std::string& name) override;
    void TrackEvent(const std::string& name, const AnalyticsParameters* parameters) override;
    void SetUserId(const std::string& userId) override;
};

}  // namespace td
