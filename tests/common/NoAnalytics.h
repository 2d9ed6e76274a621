#pragma once
#include <string>

#include "core/IAnalyticsService.h"

namespace td::testing {

// Analytics that go nowhere, for programs that build views but check no events.
class NoAnalytics final : public IAnalyticsService {
public:
    using IAnalyticsService::TrackEvent;
    void TrackEvent(const std::string&) override {}
    void TrackEvent(const std::string&, const AnalyticsParameters*) override {}
    void SetUserId(const std::string&) override {}
};

}  // namespace td::testing
