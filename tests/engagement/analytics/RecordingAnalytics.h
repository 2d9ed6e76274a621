#pragma once
// A backend that writes down every call, into a journal it may share with other backends so a
// test can see the order across them.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engagement/Analytics.h"

namespace td::testing {

struct AnalyticsCall {
    std::string backend;
    std::string operation;  // "event", "event+params", "user"
    std::string name;       // event name or user id
    std::optional<AnalyticsParameters> parameters;
};

class RecordingAnalytics final : public IAnalyticsService {
public:
    explicit RecordingAnalytics(std::vector<AnalyticsCall>& journal, std::string backend = "recorder")
        : _journal(journal), _backend(std::move(backend)) {}

    using IAnalyticsService::TrackEvent;
    void TrackEvent(const std::string& name) override { Record("event", name, std::nullopt); }
    void TrackEvent(const std::string& name, const AnalyticsParameters* parameters) override {
        Record("event+params", name, parameters ? std::optional(*parameters) : std::nullopt);
    }
    void SetUserId(const std::string& userId) override { Record("user", userId, std::nullopt); }

    bool throwNext = false;

private:
    void Record(const char* operation, const std::string& name, std::optional<AnalyticsParameters> parameters) {
        _journal.push_back({_backend, operation, name, std::move(parameters)});
        if (throwNext) {
            throwNext = false;
            throw std::runtime_error(_backend + " failed");
        }
    }
    std::vector<AnalyticsCall>& _journal;
    std::string _backend;
};

}  // namespace td::testing
