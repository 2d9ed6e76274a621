#pragma once
// The cross-promotion of our sibling app, Quillobard: whether remote configuration has it on, the
// offer shown once by itself from a given run of the app, and the way to its store page behind the
// parental gate.
#include <functional>
#include <string>

#include "engine/core/Command.h"
#include "engine/core/ObservableValue.h"
#include "engine/core/Preferences.h"
#include "engine/core/Scheduler.h"

namespace td {

struct QuillobardViewModelDeps {
    IPreferences& preferences;
    FrameScheduler& scheduler;
    // The sibling app's store page (the config provider's QuillobardUrl); only https is opened.
    std::string quillobardUrl;
    // Asks the parental gate with its close button (ParentalGatesModel::Show(true)): one answer.
    std::function<Observable<bool>()> askParentalGate;
    // Hands an address to the system (EngineHost::OpenUrl).
    std::function<bool(const std::string&)> openUrl;
};

class QuillobardViewModel {
public:
    static constexpr const char* RunCounterKey = "tumbledew.quillobard_run_counter";
    static constexpr const char* ForceShownKey = "tumbledew.quillobard_force_offer_shown";
    static constexpr int DefaultForceShowOnSessionNumber = 2;
    static constexpr double ForceShowDelaySeconds = 2;

    // Counts this run at once. The dependencies must outlive the model.
    explicit QuillobardViewModel(QuillobardViewModelDeps deps);
    QuillobardViewModel(const QuillobardViewModel&) = delete;
    QuillobardViewModel& operator=(const QuillobardViewModel&) = delete;

    // Set by remote configuration.
    ObservableValue<bool> FeatureEnabledInRemoteConfig{false};
    ObservableValue<bool> ForceShowOnStartup{false};
    ObservableValue<int> ForceShowOnSessionNumber{DefaultForceShowOnSessionNumber};
    // Opens the offer view.
    Command<> ShowOffer;
    // Leads, behind the parental gate, to the store page.
    Command<> Download;

    int GameRunCounter() const { return _gameRunCounter; }
    bool IsAlreadyForceShown() const;
    const std::string& QuillobardUrl() const { return _deps.quillobardUrl; }

private:
    void OnDownload();
    void CheckForceShow();

    QuillobardViewModelDeps _deps;
    int _gameRunCounter = 0;
    bool _forceShowStarted = false;
    Subscription _forceShowTimer;
    Subscription _gateAnswer;  // only the latest ask is answered: each Show ends the one before
    Subscriptions _subscriptions;
};

}  // namespace td
