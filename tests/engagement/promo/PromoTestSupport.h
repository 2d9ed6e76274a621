#pragma once
// Fakes for the cross-promotion's tests: an HTTPS client answered by hand, a parental gate
// answered by hand, and a URL opener that only records.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engagement/promo/QuillobardViewModel.h"
#include "engine/core/Preferences.h"
#include "engine/core/Scheduler.h"
#include "engine/net/HttpClient.h"

namespace td::testing {

inline constexpr const char* ConfigUrl = "https://config.example.org/tumbledew.json";
inline constexpr const char* StoreUrl = "https://store.example.org/apps/quillobard";

// Requests wait until the test answers them, oldest first, as a real client would from Update.
class ManualHttpClient final : public IHttpClient {
public:
    void Send(HttpRequest request, std::function<void(const HttpResponse&)> done) override {
        sent.push_back(request);
        _open.push_back(std::move(done));
    }
    void Update() override {}

    size_t OpenCount() const { return _open.size(); }
    void Answer(const HttpResponse& response) {
        ASSERT_FALSE(_open.empty()) << "no request to answer";
        auto done = std::move(_open.front());
        _open.pop_front();
        done(response);
    }
    void AnswerJson(const std::string& body) { Answer({200, body, ""}); }

    std::vector<HttpRequest> sent;

private:
    std::deque<std::function<void(const HttpResponse&)>> _open;
};

// Like the real gate: each ask opens a new one-shot answer; an earlier ask is never answered.
class FakeGate {
public:
    std::function<Observable<bool>()> Ask() {
        return [this] {
            ++asks;
            _current = std::make_unique<Subject<bool>>();
            return _current->AsObservable();
        };
    }
    void Answer(bool passed) {
        ASSERT_TRUE(_current) << "the gate was not asked";
        auto channel = std::move(_current);
        channel->OnNext(passed);
        channel->OnCompleted();
    }
    bool IsOpen() const { return _current != nullptr; }
    int asks = 0;

private:
    std::unique_ptr<Subject<bool>> _current;
};

struct UrlRecorder {
    std::function<bool(const std::string&)> Get() {
        return [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
    }
    std::vector<std::string> opened;
};

// The model with its fakes; prefs may be shared between runs.
struct ModelRig {
    explicit ModelRig(IPreferences& prefs, std::string url = StoreUrl)
        : preferences(prefs), model({preferences, clock, std::move(url), gate.Ask(), urls.Get()}) {}
    IPreferences& preferences;
    FrameScheduler clock;
    FakeGate gate;
    UrlRecorder urls;
    QuillobardViewModel model;
};

}  // namespace td::testing
