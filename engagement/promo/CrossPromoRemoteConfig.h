#pragma once
// Feeds the Quillobard model from remote configuration: a fetch one second after start and one
// second after each return from the background (triggers in between fold into one), fetches one
// after another, and the three values read after each fetch whether or not it brought anything.
#include "engagement/promo/QuillobardViewModel.h"
#include "engagement/promo/RemoteConfig.h"
#include "engine/core/Observable.h"
#include "engine/core/Scheduler.h"

namespace td {

class CrossPromoRemoteConfig {
public:
    static constexpr const char* FeatureEnabledKey = "quillobard_feature_enabled";
    static constexpr const char* ForceShowKey = "quillobard_force_show";
    static constexpr const char* ForceShowOnSessionKey = "quillobard_force_show_on_session";
    static constexpr double TriggerQuietSeconds = 1;

    // `paused`: true while the app is in the background (EngineHost::Paused). All must outlive this.
    CrossPromoRemoteConfig(QuillobardViewModel& model, IRemoteConfig& remoteConfig, FrameScheduler& scheduler,
                           Observable<bool> paused, bool developmentBuild);

    void Initialize();
    bool IsFetching() const { return _fetching; }

private:
    void RequestFetch();
    void RunFetch();
    void ApplyValues();
    void FetchDone();

    QuillobardViewModel& _model;
    IRemoteConfig& _remoteConfig;
    FrameScheduler& _scheduler;
    Observable<bool> _paused;
    bool _developmentBuild;
    RemoteConfigSettings _settings;
    bool _fetching = false;
    bool _fetchAgain = false;
    Subject<Unit> _triggers;
    Subscription _fetch;
    Subscription _nextFetch;
    Subscriptions _subscriptions;
};

}  // namespace td
