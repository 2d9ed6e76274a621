/*
 * Queues events as JSON and posts them to the collector in batches, at most one at a time.
 * TrackEvent builds an event and Enqueue either sends a full batch or arms the timer; SendBatch
 * moves events from _queue to _inFlight, and OnAnswer drops them or puts them back and decides
 * what goes next. A non-empty _inFlight means busy, and _retrySeconds above zero means the last
 * try failed. While no valid URL is set, events gather in the queue and the oldest give way to new
 * ones.
 */
#include "engagement/analytics/CloudAnalytics.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

std::string_view ToString(CloudAnalyticsStatus status) {
    switch (status) {
        case CloudAnalyticsStatus::Available: return "Available";
        case CloudAnalyticsStatus::NotConfigured: return "NotConfigured";
        case CloudAnalyticsStatus::InvalidCollectorUrl: return "InvalidCollectorUrl";
    }
    // Reached only by a value outside the enumerators; having no default lets the compiler warn
    // when a new one is not handled.
    return "Unknown";
}

namespace {

using Json = nlohmann::ordered_json;

// The collector's types: whole numbers as 64-bit integers, floating point as doubles, booleans as
// the strings "True"/"False"; no value is refused.
Json ToCollectorValue(const std::string& key, const AnalyticsValue& value) {
    return std::visit(
        [&](const auto& v) -> Json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, bool>) {
                return v ? "True" : "False";
            } else if constexpr (std::is_same_v<V, std::int32_t> || std::is_same_v<V, std::uint8_t> ||
                                 std::is_same_v<V, std::int64_t>) {
                return static_cast<std::int64_t>(v);
            } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
                return static_cast<double>(v);
            } else if constexpr (std::is_same_v<V, std::string>) {
                return v;
            } else {
                // Types no branch above takes, such as std::monostate, end here. The key goes into
                // the message so the log shows which parameter failed.
                std::string message = fmt::format("CloudAnalytics: can't cast parameter's value '{0}' = '{1}'", key,
                                                  AnalyticsValueText(value));
                Log::Error(message);
                throw ArgumentOutOfRangeException("parameters", key, message);
            }
        },
        value);
}

// A 4xx answer means the request itself is refused, except 408 (timeout) and 429 (too many
// requests), which may pass later. So 400 drops the batch, while 429 and 503 lead to a retry.
bool IsRejection(int status) { return status >= 400 && status < 500 && status != 408 && status != 429; }

}  // namespace

CloudAnalytics::CloudAnalytics(IHttpClient& http, FrameScheduler& scheduler, CloudAnalyticsOptions options,
                               UtcClock clock)
    : _http(http), _scheduler(scheduler), _options(std::move(options)), _clock(std::move(clock)) {
    // Trim relies on the second condition: it can remove only waiting events, so a batch in flight
    // must fit in the limit by itself.
    TD_ASSERT(_options.maxBatchEvents > 0 && _options.maxQueuedEvents >= _options.maxBatchEvents,
              "CloudAnalyticsOptions: a batch holds at least one event and fits in the queue");
    TD_ASSERT(_options.flushIntervalSeconds > 0, "CloudAnalyticsOptions: flushIntervalSeconds must be above zero");
    TD_ASSERT(_clock, "CloudAnalytics needs a clock; pass SystemUtcMillis");
    SetCollectorUrl(_options.collectorUrl);
}

void CloudAnalytics::SetCollectorUrl(const std::string& url) {
    if (url.empty()) {
        _options.collectorUrl.clear();
        _status = CloudAnalyticsStatus::NotConfigured;
    } else if (!RefusalReason(HttpRequest{"POST", url, {}, {}, 10}).empty()) {
        Log::Warning("CloudAnalytics: collector URL '{}' refused: only https addresses are sent", url);
        _options.collectorUrl.clear();
        _status = CloudAnalyticsStatus::InvalidCollectorUrl;
    } else {
        _options.collectorUrl = url;
        _status = CloudAnalyticsStatus::Available;
    }
    // The timer goes but the queue stays, so waiting events can still be sent if a valid URL comes
    // later.
    if (_status != CloudAnalyticsStatus::Available) {
        _timer.Dispose();
        _timerArmed = false;
        return;
    }
    // Events tracked before the URL came have no timer yet; without this they would wait for the
    // next tracked event.
    if (!_queue.empty()) Arm(_options.flushIntervalSeconds);
}

void CloudAnalytics::TrackEvent(const std::string& name) {
    Json event;
    event["name"] = name;
    // The time of tracking, not of sending, so delays and retries do not shift it.
    event["time_ms"] = _clock();
    Enqueue(std::move(event));
}

void CloudAnalytics::TrackEvent(const std::string& name, const AnalyticsParameters* parameters) {
    if (!parameters) return TrackEvent(name);
    Json params = Json::object();
    for (auto& [key, value] : *parameters) params[key] = ToCollectorValue(key, value);  // may throw: nothing queued yet
    Json event;
    event["name"] = name;
    event["time_ms"] = _clock();
    event["params"] = std::move(params);
    Enqueue(std::move(event));
}

void CloudAnalytics::SetUserId(const std::string& userId) { _userId = userId; }

void CloudAnalytics::Enqueue(Json event) {
    _queue.push_back(std::move(event));
    Trim();
    // With a batch in flight, OnAnswer starts the next send or timer, so nothing is armed here.
    if (_status != CloudAnalyticsStatus::Available || !_inFlight.empty()) return;
    // With the defaults, the first event arms a 30 s timer and the 20th sends at once. After a
    // failure a full queue must not cut the retry wait short.
    if (_queue.size() >= _options.maxBatchEvents && _retrySeconds == 0) {
        SendBatch();
        return;
    }
    Arm(_retrySeconds > 0 ? _retrySeconds : _options.flushIntervalSeconds);
}

void CloudAnalytics::Trim() {
    // QueuedCount includes the batch in flight, but only waiting events can be dropped. With a
    // limit of 50 and 20 in flight, a 31st waiting event pushes out the oldest one.
    while (!_queue.empty() && QueuedCount() > _options.maxQueuedEvents) {
        _queue.pop_front();
        ++_dropped;
    }
}

void CloudAnalytics::Arm(double seconds) {
    // A timer already running is kept: a later call neither shortens nor extends the wait.
    if (_timerArmed) return;
    _timerArmed = true;
    _timer = _scheduler.Schedule(seconds, [this] {
        // Cleared first because SendBatch may return early, and a flag left set would block every
        // later Arm.
        _timerArmed = false;
        SendBatch();
    });
}

void CloudAnalytics::Flush() {
    // The retry wait is not checked, so a flush during it tries again at once.
    if (_status != CloudAnalyticsStatus::Available || !_inFlight.empty() || _queue.empty()) return;
    SendBatch();
}

void CloudAnalytics::SendBatch() {
    if (_status != CloudAnalyticsStatus::Available || !_inFlight.empty() || _queue.empty()) return;
    _timer.Dispose();
    _timerArmed = false;

    // Takes the oldest events only. A flush with 35 waiting sends 20; after a good answer the
    // other 15 wait for the timer.
    const size_t count = std::min(_queue.size(), _options.maxBatchEvents);
    for (size_t i = 0; i < count; ++i) {
        _inFlight.push_back(std::move(_queue.front()));
        _queue.pop_front();
    }
    Json body;
    body["schema"] = 1;
    body["app"] = _options.appName;
    if (!_userId.empty()) body["user_id"] = _userId;
    body["events"] = Json::array();
    // Copied, not moved, since _inFlight must keep the events in case they have to be queued
    // again.
    for (auto& event : _inFlight) body["events"].push_back(event);

    HttpRequest request;
    request.method = "POST";
    request.url = _options.collectorUrl;
    // With the default handler, dump throws on invalid UTF-8, for example in a parameter text;
    // this one writes replacement characters instead.
    request.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    request.headers = {{"Content-Type", "application/json"}};
    request.timeoutSeconds = _options.requestTimeoutSeconds;
    // The answer may come after this object is destroyed, so the token is tested before `this` is
    // touched.
    _http.Send(std::move(request), [this, alive = _alive.Watch()](const HttpResponse& response) {
        if (alive.expired()) return;
        OnAnswer(response);
    });
}

void CloudAnalytics::OnAnswer(const HttpResponse& response) {
    // Emptied before anything else, as SendBatch below does nothing while _inFlight holds events.
    auto batch = std::move(_inFlight);
    _inFlight.clear();
    if (response.Ok() || IsRejection(response.status)) {
        // Retrying a body the collector rejected would only fail again.
        if (!response.Ok())
            Log::Warning("CloudAnalytics: the collector rejected {} events with status {}", batch.size(),
                         response.status);
        _retrySeconds = 0;
    } else {
        // With the defaults the waits run 60, 120, 240, 480 and then 600 s. The next good answer
        // or rejection sets the wait back to zero.
        _retrySeconds = _retrySeconds == 0 ? _options.flushIntervalSeconds * 2
                                           : std::min(_retrySeconds * 2, _options.maxRetrySeconds);
        Log::Warning("CloudAnalytics: sending {} events failed ({}); next try in {} s", batch.size(),
                     response.error.empty() ? fmt::format("status {}", response.status) : response.error,
                     _retrySeconds);
        // Going backwards keeps the order: batch a, b before waiting c pushes b, then a, giving a,
        // b, c.
        for (auto it = batch.rbegin(); it != batch.rend(); ++it) _queue.push_front(std::move(*it));
        Trim();
    }
    // The URL may have been cleared while the batch was out; the events then stay queued without a
    // timer.
    if (_queue.empty() || _status != CloudAnalyticsStatus::Available) return;
    if (_retrySeconds == 0 && _queue.size() >= _options.maxBatchEvents)
        SendBatch();
    else
        Arm(_retrySeconds > 0 ? _retrySeconds : _options.flushIntervalSeconds);
}

}  // namespace td
