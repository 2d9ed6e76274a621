/*
 * Runs remote configuration fetches one at a time and copies the values into the view model. Start
 * and resume feed one trigger subject, whose throttled output reaches RequestFetch; that starts a
 * fetch or marks one more to follow. A fetch that succeeds and one that fails both go through
 * ApplyValues and then FetchDone, which posts the marked one. Nothing is fetched until Initialize
 * is called.
 */
#include "engagement/promo/CrossPromoRemoteConfig.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"

namespace td {

CrossPromoRemoteConfig::CrossPromoRemoteConfig(QuillobardViewModel& model, IRemoteConfig& remoteConfig,
                                               FrameScheduler& scheduler, Observable<bool> paused,
                                               bool developmentBuild)
    : _model(model),
      _remoteConfig(remoteConfig),
      _scheduler(scheduler),
      _paused(std::move(paused)),
      _developmentBuild(developmentBuild) {}

void CrossPromoRemoteConfig::Initialize() {
    _settings = _remoteConfig.ConfigSettings();
    if (_developmentBuild) {
        _settings.fetchTimeoutMillis = RemoteConfigSettings::DefaultFetchTimeoutMillis;
        // With an interval of 0 no fetch counts as too soon, so a development build asks the
        // server each time.
        _settings.minimumFetchIntervalMillis = 0;
    }
    _subscriptions += Throttle(_triggers.AsObservable(), _scheduler, TriggerQuietSeconds).Subscribe([this] {
        RequestFetch();
    });
    // Only a change from paused to running triggers a fetch. A first value of false, with no pause
    // before it, does not.
    auto wasPaused = std::make_shared<bool>(false);
    _subscriptions += _paused.Subscribe([this, wasPaused](bool paused) {
        if (*wasPaused && !paused) _triggers.OnNext(Unit{});
        *wasPaused = paused;
    });
    // Comes after the throttled subscription above, which would otherwise miss this first trigger.
    _triggers.OnNext(Unit{});
}

void CrossPromoRemoteConfig::RequestFetch() {
    if (_fetching) {
        // Several requests during one fetch leave a single follow-up.
        _fetchAgain = true;
        return;
    }
    RunFetch();
}

void CrossPromoRemoteConfig::RunFetch() {
    try {
        _remoteConfig.SetConfigSettings(_settings);
        _remoteConfig.SetDefaults(
            {{FeatureEnabledKey, false},
             {ForceShowKey, false},
             {ForceShowOnSessionKey, std::int64_t{QuillobardViewModel::DefaultForceShowOnSessionNumber}}});
    } catch (const std::exception& e) {
        // Rejected settings end this attempt before any fetch, and the model keeps its values.
        // FetchDone is still needed, because a posted run arrives here with _fetching already
        // true.
        Log::Error(std::string("Can't fetch from RemoteConfig: ") + e.what());
        FetchDone();
        return;
    }
    // Set before subscribing, because the answer can come inside Subscribe, as it does when
    // RemoteConfig is off. Setting it afterwards would undo FetchDone and block later fetches.
    _fetching = true;
    // A failed fetch brought nothing: the values read afterwards are the active ones or the defaults.
    _fetch = _remoteConfig.FetchAndActivate().Subscribe([](bool) {},
                                                        [this](std::exception_ptr) {
                                                            ApplyValues();
                                                            FetchDone();
                                                        },
                                                        [this] {
                                                            ApplyValues();
                                                            FetchDone();
                                                        });
}

void CrossPromoRemoteConfig::ApplyValues() {
    // The run number first: the show-by-itself check that the flags may trigger compares against it.
    const std::int64_t session = _remoteConfig.GetLong(ForceShowOnSessionKey);
    constexpr auto low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
    if (session < low || session > high)
        Log::Warning("CrossPromo: {} = {} does not fit; clamped", ForceShowOnSessionKey, session);
    // A configured 3,000,000,000 becomes 2,147,483,647 here rather than wrapping to some other run
    // number.
    _model.ForceShowOnSessionNumber = static_cast<int>(std::clamp<std::int64_t>(session, low, high));
    _model.FeatureEnabledInRemoteConfig = _remoteConfig.GetBool(FeatureEnabledKey);
    _model.ForceShowOnStartup = _remoteConfig.GetBool(ForceShowKey);
}

void CrossPromoRemoteConfig::FetchDone() {
    // The follow-up mark becomes the new busy state and is cleared in one step, so requests that
    // arrive before the posted run mark another fetch instead of starting one.
    _fetching = std::exchange(_fetchAgain, false);
    if (!_fetching) return;
    // Not from inside the finished fetch's own handler; still counted as fetching until it runs.
    _nextFetch = _scheduler.Post([this] { RunFetch(); });
}

}  // namespace td
