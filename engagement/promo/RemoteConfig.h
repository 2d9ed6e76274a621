#pragma once
// Remote configuration: a small JSON object of plain values ({"quillobard_feature_enabled": true})
// fetched from a configured https address, activated on request and read with defaults. Off unless
// an address is configured: then nothing is ever sent and every read gives its default.
//
// The document is outside input. Anything that is not a JSON object of booleans, numbers and texts
// is logged and ignored; a value of the wrong type for a read is logged and the default is used.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "engine/core/Observable.h"
#include "engine/core/Scheduler.h"
#include "engine/net/HttpClient.h"

namespace td {

using RemoteValue = std::variant<bool, std::int64_t, double, std::string>;
using RemoteValues = std::map<std::string, RemoteValue, std::less<>>;

struct RemoteConfigSettings {
    static constexpr std::int64_t DefaultFetchTimeoutMillis = 30'000;
    static constexpr std::int64_t DefaultMinimumFetchIntervalMillis = 12 * 60 * 60 * 1000;

    std::int64_t fetchTimeoutMillis = DefaultFetchTimeoutMillis;
    // A fetch sooner than this after the last one that arrived keeps the values it brought.
    std::int64_t minimumFetchIntervalMillis = DefaultMinimumFetchIntervalMillis;
};

class IRemoteConfig {
public:
    virtual ~IRemoteConfig() = default;
    virtual RemoteConfigSettings ConfigSettings() const = 0;
    // Throws ArgumentOutOfRangeException for a timeout of 0 or less or a negative interval.
    virtual void SetConfigSettings(const RemoteConfigSettings& settings) = 0;
    virtual void SetDefaults(RemoteValues defaults) = 0;
    // Fetches and activates: yields once whether the active values changed, then completes; fails
    // (with the reason) when nothing arrived. Answers come on the frame thread.
    virtual Observable<bool> FetchAndActivate() = 0;
    virtual bool GetBool(std::string_view key) const = 0;
    virtual std::int64_t GetLong(std::string_view key) const = 0;
    virtual double GetDouble(std::string_view key) const = 0;
    virtual std::string GetString(std::string_view key) const = 0;
};

class RemoteConfig final : public IRemoteConfig {
public:
    static constexpr size_t MaxDocumentBytes = 64 * 1024;

    // `url` empty: off. Anything but an https address is refused (logged) and also means off.
    // The client (may be null when off) and the scheduler must outlive this object.
    RemoteConfig(IHttpClient* http, FrameScheduler& scheduler, std::string url);
    ~RemoteConfig() override;
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    bool IsEnabled() const;

    RemoteConfigSettings ConfigSettings() const override;
    void SetConfigSettings(const RemoteConfigSettings& settings) override;
    void SetDefaults(RemoteValues defaults) override;

    // Yields true when a document arrived, false when off or within the minimum interval (the
    // last document stays fetched); fails when the request failed or the document is unusable.
    Observable<bool> Fetch();
    // Makes the last fetched document the active values; true when they differ from before.
    bool Activate();
    Observable<bool> FetchAndActivate() override;

    bool GetBool(std::string_view key) const override;
    std::int64_t GetLong(std::string_view key) const override;
    double GetDouble(std::string_view key) const override;
    std::string GetString(std::string_view key) const override;

    // The plain values of a document; false with the reason when it is not an object. Members that
    // are not plain values are logged and left out.
    static bool ParseDocument(const std::string& body, RemoteValues& values, std::string& error);

private:
    struct State;
    template <class T>
    T Get(std::string_view key, const char* typeName) const;

    std::shared_ptr<State> _state;
};

}  // namespace td
