/*
 * Fetches a JSON document, holds it until it is activated, and answers typed reads from the active
 * values first and the defaults second. Fetch sends the request and ParseDocument turns the body
 * into the fetched values; ActivateFetched copies those over the active ones, which Get reads. The
 * callbacks hold only weak pointers to the shared State, so a reply that arrives after the
 * RemoteConfig is gone changes nothing. Settings are read when a fetch is subscribed to, so they
 * must be set before that.
 */
#include "engagement/promo/RemoteConfig.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SafeNames.h"

namespace td {

struct RemoteConfig::State {
    IHttpClient* http = nullptr;
    FrameScheduler* scheduler = nullptr;
    std::string url;
    bool enabled = false;
    RemoteConfigSettings settings;
    RemoteValues defaults;
    RemoteValues active;
    std::optional<RemoteValues> fetched;  // the last document that arrived
    std::optional<double> lastFetchAt;    // scheduler seconds

    // Replaces the active values as a whole, so a key absent from the new document goes back to
    // its default. The fetched copy stays, and activating it again returns false because both maps
    // are then equal.
    bool ActivateFetched() {
        if (!fetched || active == *fetched) return false;
        active = *fetched;
        return true;
    }
};

namespace {

std::exception_ptr FetchError(const std::string& reason) {
    return std::make_exception_ptr(std::runtime_error(reason));
}

template <class T>
std::optional<T> As(const RemoteValue& value) {
    if (auto* v = std::get_if<T>(&value)) return *v;
    // JSON has one number type, so a whole number such as 1 also serves a read as double. The
    // reverse does not hold: 1.0 is no match for an integer read.
    if constexpr (std::is_same_v<T, double>)
        if (auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    return std::nullopt;
}

}  // namespace

// The address is stored and fetching enabled only once the url passes the check; the other two
// branches leave enabled false, and Fetch then never touches the client.
RemoteConfig::RemoteConfig(IHttpClient* http, FrameScheduler& scheduler, std::string url)
    : _state(std::make_shared<State>()) {
    _state->http = http;
    _state->scheduler = &scheduler;
    if (url.empty()) {
        Log::Info("RemoteConfig: no address configured; the defaults apply");
    } else if (!IsSafeHttpsUrl(url)) {
        Log::Warning("RemoteConfig: refused '{}': only https addresses are fetched; the defaults apply", url);
    } else {
        TD_ASSERT(http != nullptr, "give RemoteConfig an HTTP client when it has an address");
        _state->url = std::move(url);
        _state->enabled = true;
    }
}

RemoteConfig::~RemoteConfig() = default;

bool RemoteConfig::IsEnabled() const { return _state->enabled; }

RemoteConfigSettings RemoteConfig::ConfigSettings() const { return _state->settings; }

void RemoteConfig::SetConfigSettings(const RemoteConfigSettings& settings) {
    // Both checks come before the assignment, so a rejected call leaves the earlier settings in
    // force.
    if (settings.fetchTimeoutMillis <= 0)
        throw ArgumentOutOfRangeException("fetchTimeoutMillis", std::to_string(settings.fetchTimeoutMillis),
                                          "the fetch timeout must be above 0 ms");
    if (settings.minimumFetchIntervalMillis < 0)
        throw ArgumentOutOfRangeException("minimumFetchIntervalMillis",
                                          std::to_string(settings.minimumFetchIntervalMillis),
                                          "the minimum fetch interval cannot be negative");
    _state->settings = settings;
}

// Replaces the whole set; defaults from an earlier call are not merged in.
void RemoteConfig::SetDefaults(RemoteValues defaults) { _state->defaults = std::move(defaults); }

Observable<bool> RemoteConfig::Fetch() {
    std::weak_ptr<State> weak = _state;
    // The work starts on subscription, and each subscription goes through the checks and may send
    // a request of its own.
    return Observable<bool>([weak](const SinkPtr<bool>& sink) {
        auto state = weak.lock();
        if (!state || !state->enabled) {
            sink->Next(false);
            sink->Completed();
            return;
        }
        const double now = state->scheduler->Now();
        const double interval = static_cast<double>(state->settings.minimumFetchIntervalMillis) / 1000.0;
        // The time is kept in memory and set only for a usable document, so the first fetch of a
        // run and a retry after a failure are not held back. With the default 43,200 s, a fetch
        // 900 s after a good one yields false without a request.
        if (state->lastFetchAt && now - *state->lastFetchAt < interval) {
            Log::Debug("RemoteConfig: fetched {:.0f} s ago; keeping those values", now - *state->lastFetchAt);
            sink->Next(false);
            sink->Completed();
            return;
        }

        const double timeout = static_cast<double>(state->settings.fetchTimeoutMillis) / 1000.0;
        HttpRequest request;
        request.url = state->url;
        request.timeoutSeconds = timeout;
        request.headers = {{"Accept", "application/json"}};
        // Shared by the timer and the reply: whichever runs first sets it, and the other sees true
        // and leaves the sink alone.
        auto answered = std::make_shared<bool>(false);
        // Our own clock as well as the client's: a fetch never stays open longer than its timeout.
        sink->SetUpstream(state->scheduler->Schedule(timeout, [sink, answered, timeout] {
            if (std::exchange(*answered, true)) return;
            Log::Warning("RemoteConfig: no answer within {:.1f} s", timeout);
            sink->Error(FetchError("timed out"));
        }));
        state->http->Send(std::move(request), [weak, sink, answered](const HttpResponse& response) {
            if (std::exchange(*answered, true)) return;
            auto state = weak.lock();
            if (!state) return;
            if (!response.Ok()) {
                // The client's own error text is preferred; without one the status is named, as in
                // "HTTP 404".
                std::string reason = response.error.empty() ? fmt::format("HTTP {}", response.status) : response.error;
                Log::Warning("RemoteConfig: fetch failed: {}", reason);
                sink->Error(FetchError(reason));
                return;
            }
            RemoteValues values;
            std::string error;
            if (!ParseDocument(response.body, values, error)) {
                Log::Warning("RemoteConfig: ignored the fetched document: {}", error);
                sink->Error(FetchError(error));
                return;
            }
            // Stored before Next, because FetchAndActivate activates from inside that call and
            // must find the new document.
            state->fetched = std::move(values);
            state->lastFetchAt = state->scheduler->Now();
            sink->Next(true);
            sink->Completed();
        });
    });
}

bool RemoteConfig::Activate() { return _state->ActivateFetched(); }

Observable<bool> RemoteConfig::FetchAndActivate() {
    std::weak_ptr<State> weak = _state;
    // The fetch's own result is ignored on purpose: even when the interval kept a request from
    // being sent, a document fetched earlier but not yet activated becomes active here. A failed
    // fetch skips this step and passes its error on.
    return Fetch().Select([weak](bool) {
        auto state = weak.lock();
        return state && state->ActivateFetched();
    });
}

template <class T>
T RemoteConfig::Get(std::string_view key, const char* typeName) const {
    // A missing key and a value of the wrong type both give nothing, so the search moves on from
    // the fetched values to the defaults. If a fetched text stands where a boolean is read, the
    // default boolean is returned; with no usable default the result is false, 0 or an empty text.
    auto read = [&](const RemoteValues& values, const char* whose) -> std::optional<T> {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        if (auto value = As<T>(it->second)) return value;
        Log::Warning("RemoteConfig: the {} value of '{}' is not {}; ignored", whose, key, typeName);
        return std::nullopt;
    };
    if (auto value = read(_state->active, "fetched")) return *value;
    if (auto value = read(_state->defaults, "default")) return *value;
    return T{};
}

bool RemoteConfig::GetBool(std::string_view key) const { return Get<bool>(key, "a boolean"); }
std::int64_t RemoteConfig::GetLong(std::string_view key) const { return Get<std::int64_t>(key, "an integer"); }
double RemoteConfig::GetDouble(std::string_view key) const { return Get<double>(key, "a number"); }
std::string RemoteConfig::GetString(std::string_view key) const { return Get<std::string>(key, "a text"); }

bool RemoteConfig::ParseDocument(const std::string& body, RemoteValues& values, std::string& error) {
    values.clear();
    // The size is checked before parsing, so an oversized body costs no parsing work.
    if (body.size() > MaxDocumentBytes) {
        error = fmt::format("{} bytes, more than {}", body.size(), MaxDocumentBytes);
        return false;
    }
    // The last argument turns exceptions off; malformed text comes back as a discarded value
    // instead.
    auto document = nlohmann::json::parse(body, nullptr, false);
    if (document.is_discarded()) {
        error = "not JSON";
        return false;
    }
    if (!document.is_object()) {
        error = "not a JSON object";
        return false;
    }
    for (const auto& [key, value] : document.items()) {
        if (value.is_boolean()) {
            values[key] = value.get<bool>();
        } else if (value.is_number_unsigned()) {
            auto number = value.get<std::uint64_t>();
            // Unsigned numbers are tested before the general integer case, which would match them
            // too. 9223372036854775808 is one more than a signed 64-bit value can hold, so it is
            // left out instead of turning negative.
            if (number > static_cast<std::uint64_t>(INT64_MAX))
                Log::Warning("RemoteConfig: ignored '{}': too big", key);
            else values[key] = static_cast<std::int64_t>(number);
        } else if (value.is_number_integer()) {
            values[key] = value.get<std::int64_t>();
        } else if (value.is_number_float()) {
            values[key] = value.get<double>();
        } else if (value.is_string()) {
            values[key] = value.get<std::string>();
        } else {
            // Null, arrays and nested objects end up here; the rest of the document is still used.
            Log::Warning("RemoteConfig: ignored '{}': not a boolean, number or text", key);
        }
    }
    return true;
}

}  // namespace td
