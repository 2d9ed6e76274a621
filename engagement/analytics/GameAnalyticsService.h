#pragma once
// The release build's IAnalyticsService: every call goes to each backend, in list order.
#include <vector>

#include "engagement/Analytics.h"

namespace td {

class GameAnalyticsService final : public IAnalyticsService {
public:
    // The backends outlive the service; the composition owns them.
    explicit GameAnalyticsService(std::vector<IAnalyticsService*> backends);

    using IAnalyticsService::TrackEvent;
    // A backend that throws ends the loop: later backends miss the call and the caller sees the error.
    void TrackEvent(const std::string& name) override;
    void TrackEvent(const std::string& name, const AnalyticsParameters* parameters) override;
    void SetUserId(const std::string& userId) override;

private:
    std::vector<IAnalyticsService*> _backends;
};

}  // namespace td
