/*
 * Counts runs of the app in the preferences, shows the offer by itself when the remote flags and
 * the run number allow it, and opens the store page after the parental gate. The constructor
 * raises and saves the counter before subscribing, so a check set off by the flags sees the
 * current run.
 */
#include "engagement/promo/QuillobardViewModel.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SafeNames.h"

namespace td {

QuillobardViewModel::QuillobardViewModel(QuillobardViewModelDeps deps) : _deps(std::move(deps)) {
    TD_ASSERT(_deps.askParentalGate && _deps.openUrl,
              "bind the parental gate and the URL opener before making the Quillobard model");
    _gameRunCounter = _deps.preferences.GetInt(RunCounterKey, 0) + 1;
    _deps.preferences.SetInt(RunCounterKey, _gameRunCounter);
    _deps.preferences.Save();

    _subscriptions += Download.Subscribe([this] { OnDownload(); });
    _subscriptions += CombineLatest(ForceShowOnStartup.AsObservable(), FeatureEnabledInRemoteConfig.AsObservable(),
                                    [](bool force, bool enabled) { return force && enabled; })
                          .Subscribe([this](bool both) {
                              if (both) CheckForceShow();
                          });
}

bool QuillobardViewModel::IsAlreadyForceShown() const { return _deps.preferences.GetInt(ForceShownKey, 0) > 0; }

void QuillobardViewModel::CheckForceShow() {
    // Flags that switch off and on again within a run do not start a second timer.
    if (_forceShowStarted) return;
    // With a threshold of 2, run 1 stops here and run 2 goes on.
    if (_gameRunCounter < ForceShowOnSessionNumber.Value() || IsAlreadyForceShown()) return;
    _forceShowStarted = true;
    _forceShowTimer = _deps.scheduler.Schedule(ForceShowDelaySeconds, [this] {
        // Marked when the offer appears, not when the timer starts, so a run that ends during the
        // delay does not use up the one showing.
        _deps.preferences.SetInt(ForceShownKey, 1);
        _deps.preferences.Save();
        ShowOffer.Execute();
    });
}

void QuillobardViewModel::OnDownload() {
    _gateAnswer = _deps.askParentalGate().Subscribe([this](bool passed) {
        if (!passed) return;
        const std::string& url = _deps.quillobardUrl;
        if (!IsSafeHttpsUrl(url)) {
            Log::Warning("Quillobard: no https store page configured ('{}'); nothing opened", url);
            return;
        }
        _deps.openUrl(url);
    });
}

}  // namespace td
