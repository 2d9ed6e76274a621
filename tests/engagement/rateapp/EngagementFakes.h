#pragma once
// Stand-ins for the grown-up services' tests: an analytics recorder, a gate a test answers, and a
// URL opener that remembers what it was asked to open.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engagement/Analytics.h"
#include "engagement/rateapp/AppReviewService.h"
#include "engagement/rateapp/LinkOut.h"

namespace td::testing {

class RecordingAnalytics final : public IAnalyticsService {
public:
    struct Event {
        std::string name;
        AnalyticsParameters parameters;
    };
    using IAnalyticsService::TrackEvent;
    void TrackEvent(const std::string& name) override { events.push_back({name, {}}); }
    void TrackEvent(const std::string& name, const AnalyticsParameters* parameters) override {
        events.push_back({name, parameters ? *parameters : AnalyticsParameters{}});
    }
    void SetUserId(const std::string&) override {}

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : events) names.push_back(e.name);
        return names;
    }
    void Clear() { events.clear(); }

    std::vector<Event> events;
};

// Each ask opens a new answer channel, as the real gate does; Answer replies on the latest one.
class FakeGate {
public:
    AskParentalGate Asker() {
        return [this] {
            ++asks;
            _channel = std::make_shared<Subject<bool>>();
            return _channel->AsObservable();
        };
    }
    void Answer(bool passed) {
        ASSERT_TRUE(_channel) << "nobody asked the gate";
        auto channel = std::move(_channel);
        channel->OnNext(passed);
        channel->OnCompleted();
    }
    bool IsWaiting() const { return _channel && _channel->HasObservers(); }

    int asks = 0;

private:
    std::shared_ptr<Subject<bool>> _channel;
};

struct FakeUrlOpener {
    OpenUrlFunction Function() {
        return [this](const std::string& url) {
            opened.push_back(url);
            return Observable<bool>::Return(succeeds);
        };
    }
    std::vector<std::string> opened;
    bool succeeds = true;
};

// A review whose outcome the test decides, after the fact.
class ScriptedReviewService final : public IAppReviewService {
public:
    Observable<Unit> RateApp() override {
        ++started;
        _pending = std::make_shared<Subject<Unit>>();
        return _pending->AsObservable();
    }
    void Succeed() {
        _pending->OnNext(Unit{});
        _pending->OnCompleted();
    }
    void Fail(const std::string& why) { _pending->OnError(std::make_exception_ptr(std::runtime_error(why))); }

    int started = 0;

private:
    std::shared_ptr<Subject<Unit>> _pending;
};

}  // namespace td::testing
