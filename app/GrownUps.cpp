#include "app/GrownUps.h"

#include "engagement/promo/views/QuillobardButton.h"
#include "engagement/promo/views/QuillobardOffer.h"
#include "engine/core/Log.h"
#include "engine/scene/Ui.h"
#include "engine/ui/PopupKit.h"
#include "navigation/gate/views/GateLockClock.h"

namespace td {

namespace {
constexpr float CornerStep = PopupArt::CornerButtonSize + 24;  // a corner button and the gap below it

ConfigValues ValuesOf(const AppConfig& config) {
    ConfigValues values;
    for (auto& [key, value] : config.values) values[key] = value;
    return values;
}
}  // namespace

GrownUps::GrownUps(GrownUpsDeps deps)
    : _deps(std::move(deps)),
      _askGate([gate = &_deps.gate] { return gate->Show(true); }),
      _openUrl([host = &_deps.host, count = _linksOpened](const std::string& url) {
          ++*count;
          return host->OpenUrl(url);
      }),
      _configProvider(ValuesOf(_deps.config)),
      _review(_configProvider, _askGate, _openUrl),
      _rateApp(std::make_unique<RateAppModel>(_deps.analytics, _review)),
      _tips(_configProvider.Value(ConfigKeys::TipPageUrl), _askGate, _openUrl),
      _remoteConfig(&_deps.http, _deps.host.Scheduler(), _deps.config.Get(AppConfig::RemoteConfigUrl)),
      _promo({_deps.preferences, _deps.host.Scheduler(), _configProvider.QuillobardUrl(),
              [gate = &_deps.gate] { return gate->Show(true); },
              // The offer only hands the address over; whether it opened is the opener's to log.
              [open = _openUrl](const std::string& url) {
                  open(url).Subscribe([](bool) {}).Detach();
                  return true;
              }}),
      _crossPromo(_promo.Model(), _remoteConfig, _deps.host.Scheduler(), _deps.host.Paused().AsObservable(),
                  _deps.host.IsDevelopmentBuild()) {
    _crossPromo.Initialize();
#ifndef __EMSCRIPTEN__  // a page has no desktop timer to show reminders with
    // Reminders are kept in the data directory; a check without one schedules nothing.
    if (!_deps.dataDir) return;
    _notifications = std::make_unique<DesktopNotificationManager>(*_deps.dataDir);
    _push = std::make_unique<LocalPushService>(*_notifications);
    _reminders = std::make_unique<LocalRemainder>(*_push, _deps.preferences, _deps.localization, _deps.random);
    _reminders->Initialize();
    // A desktop session shows them at their time through a user timer, with no daemon of ours.
    if (!_deps.host.Options().headless && !_reminders->SavedIds().empty())
        InstallReminderTimer({UserUnitDirectory(), CurrentExecutable(), *_deps.dataDir}, StartDetached);
#endif
}

void GrownUps::BuildButtons(Node& menuTop, Tweener& tweener) {
    // Under the settings gear in the right-hand column: the rating, then the sibling app's offer.
    auto& rate = BuildRateAppButton(menuTop, {*_rateApp, _askGate, tweener});
    UiRect(rate.GetNode()).anchoredPosition = {-36, 32 + CornerStep};
    _rateButton = &rate.GetNode();
    auto& promo = BuildQuillobardButton(menuTop, {_promo.Model(), [gate = &_deps.gate] { return gate->Show(true); }, tweener});
    UiRect(promo.GetNode()).anchoredPosition = {-36, 32 + 2 * CornerStep};
    _promoButton = &promo.GetNode();
    _parentsShow = &BuildParentsCornerButton(menuTop, tweener);
    _parentsButton = &_parentsShow->GetNode();
    if (_corner) _corner->presenter->BindShowButton(*_parentsShow);
    // Each button that asks the gate shows how long it is still locked.
    for (Node* button : {&rate.GetNode(), _promoButton, _parentsButton})
        AddGateLockClock(*button, _deps.gate, button->FindChild("Face"));
}

void GrownUps::BuildPopups(Node& popups, ViewManager& views, IBackButtonService& backButtons, Tweener& tweener) {
    const Localization* localization = &_deps.localization;
    _ratePopup = BuildRateAppPopup(popups, {*_rateApp, views, backButtons, _deps.host.Scheduler(), tweener, localization});
    _corner = BuildParentsCornerPopup(popups, {_deps.analytics, _askGate, _deps.speak, _deps.preferences, _review, _tips,
                                               views, backButtons, tweener, localization});
    _promoPopup = BuildQuillobardOfferPopup(popups, {_promo.Model(), views, backButtons, tweener, localization});
    if (_parentsShow) _corner->presenter->BindShowButton(*_parentsShow);
}

}  // namespace td
