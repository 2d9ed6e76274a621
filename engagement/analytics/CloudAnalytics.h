#pragma once
// The cloud backend: events are batched as JSON and POSTed to the collector URL from
// configuration. Without a URL (the default) nothing is sent and at most MaxQueuedEvents wait.
//
// Body of one POST:
//   {"schema":1,"app":"tumbledew","user_id":"...","events":[
//     {"name":"round_started","time_ms":1700000000000,"params":{"title":"ShadowsDigits"}}, ...]}
// "user_id" only after SetUserId; "params" only for events tracked with a dictionary, keys in the
// order given. Values: integers as integers, floating point as numbers, booleans as "True"/"False".
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engagement/Analytics.h"
#include "engagement/analytics/UtcClock.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Subscription.h"
#include "engine/net/HttpClient.h"

namespace td {

struct CloudAnalyticsOptions {
    std::string collectorUrl;  // https only; empty: nothing is sent
    std::string appName = "tumbledew";
    std::size_t maxBatchEvents = 20;   // a full batch goes out at once
    std::size_t maxQueuedEvents = 50;  // beyond this the oldest waiting events are dropped
    double flushIntervalSeconds = 30;  // a partial batch waits at most this long
    double maxRetrySeconds = 600;      // the wait after failures doubles up to this
    double requestTimeoutSeconds = 15;
};

enum class CloudAnalyticsStatus { Available, NotConfigured, InvalidCollectorUrl };
std::string_view ToString(CloudAnalyticsStatus status);

class CloudAnalytics final : public IAnalyticsService {
public:
    // The composition calls http.Update() every frame; answers arrive through it.
    CloudAnalytics(IHttpClient& http, FrameScheduler& scheduler, CloudAnalyticsOptions options = {},
                   UtcClock clock = SystemUtcMillis);
    CloudAnalytics(const CloudAnalytics&) = delete;
    CloudAnalytics& operator=(const CloudAnalytics&) = delete;

    using IAnalyticsService::TrackEvent;
    void TrackEvent(const std::string& name) override;
    // A value without a type the collector takes (no value) fails the whole call with
    // ArgumentOutOfRangeException; nothing of that event is queued. No dictionary: a bare event.
    void TrackEvent(const std::string& name, const AnalyticsParameters* parameters) override;
    // Sent with later batches; only what it is given, never a device identifier.
    void SetUserId(const std::string& userId) override;

    // A URL from configuration may arrive after start; empty switches sending off again.
    void SetCollectorUrl(const std::string& url);
    CloudAnalyticsStatus Status() const { return _status; }
    // Sends the waiting events now (the app going to the background), unless a batch is in flight.
    void Flush();

    std::size_t QueuedCount() const { return _queue.size() + _inFlight.size(); }  // a batch in flight included
    std::size_t DroppedCount() const { return _dropped; }

private:
    using Json = nlohmann::ordered_json;

    void Enqueue(Json event);
    void Trim();
    void Arm(double seconds);
    void SendBatch();
    void OnAnswer(const HttpResponse& response);

    IHttpClient& _http;
    FrameScheduler& _scheduler;
    CloudAnalyticsOptions _options;
    UtcClock _clock;
    CloudAnalyticsStatus _status = CloudAnalyticsStatus::NotConfigured;
    std::string _userId;
    std::deque<Json> _queue;
    std::vector<Json> _inFlight;
    std::size_t _dropped = 0;
    double _retrySeconds = 0;  // 0 while the collector answers
    Subscription _timer;
    bool _timerArmed = false;
    AliveToken _alive;
};

}  // namespace td
