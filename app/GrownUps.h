#pragma once
// The services a parent reaches from the menu's corners, each behind the parental gate: the rating
// dialog and the store's review, the parents' corner with its tip, the sibling app's offer with its
// remote switch, and the reminders.
#include <filesystem>
#include <memory>
#include <optional>

#include "app/AppConfig.h"
#include "engagement/parents/TipPurchase.h"
#include "engagement/parents/views/ParentsCorner.h"
#include "engagement/promo/CrossPromoRemoteConfig.h"
#include "engagement/promo/QuillobardInstaller.h"
#include "engagement/promo/RemoteConfig.h"
#include "engagement/promo/views/QuillobardOffer.h"
#include "engagement/rateapp/AppReviewService.h"
#include "engagement/rateapp/ConfigProvider.h"
#include "engagement/rateapp/RateAppModel.h"
#include "engagement/rateapp/views/RateAppPopup.h"
#ifndef __EMSCRIPTEN__
#include "engagement/reminders/DesktopReminders.h"
#endif
#include "engagement/reminders/LocalPush.h"
#include "engagement/reminders/LocalRemainder.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/EngineHost.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/ViewManager.h"
#include "navigation/gate/ParentalGatesModel.h"

namespace td {

struct GrownUpsDeps {
    EngineHost& host;
    const AppConfig& config;
    std::optional<std::filesystem::path> dataDir;  // none: nothing is scheduled
    IPreferences& preferences;
    IAnalyticsService& analytics;
    IHttpClient& http;
    ParentalGatesModel& gate;
    const Localization& localization;
    IRandom& random;
    // Speaks a message of the parents' corner.
    std::function<void(const std::string&)> speak;
};

class GrownUps {
public:
    explicit GrownUps(GrownUpsDeps deps);
    GrownUps(const GrownUps&) = delete;
    GrownUps& operator=(const GrownUps&) = delete;

    // The corner buttons go on the menu's top screen, with the menu; the popups behind them on the
    // popup layer, which may come later (the heart opens its popup once both are built).
    void BuildButtons(Node& menuTop, Tweener& tweener);
    void BuildPopups(Node& popups, ViewManager& views, IBackButtonService& backButtons, Tweener& tweener);

    RateAppModel& RateApp() { return *_rateApp; }
    QuillobardViewModel& Promo() { return _promo.Model(); }

    // What the grown-up autoplay flows touch; null (or empty) until built.
    Node* RateButtonNode() const { return _rateButton; }
    Node* ParentsButtonNode() const { return _parentsButton; }
    Node* PromoButtonNode() const { return _promoButton; }
    const RateAppPopup& RateView() const { return _ratePopup; }
    const QuillobardOfferPopup& PromoView() const { return _promoPopup; }
    const std::optional<ParentsCorner>& CornerView() const { return _corner; }
    // Pages handed to the system's opener in this run.
    int LinksOpened() const { return *_linksOpened; }

private:
    GrownUpsDeps _deps;
    std::shared_ptr<int> _linksOpened = std::make_shared<int>(0);  // before the opener that counts
    AskParentalGate _askGate;
    OpenUrlFunction _openUrl;
    ConfigProviderDesktop _configProvider;
    StoreReviewService _review;
    std::unique_ptr<RateAppModel> _rateApp;
    TipPagePurchaseService _tips;
    RemoteConfig _remoteConfig;
    QuillobardInstaller _promo;
    CrossPromoRemoteConfig _crossPromo;
#ifndef __EMSCRIPTEN__
    std::unique_ptr<DesktopNotificationManager> _notifications;
#endif
    std::unique_ptr<LocalPushService> _push;
    std::unique_ptr<LocalRemainder> _reminders;
    std::optional<ParentsCorner> _corner;
    RateAppPopup _ratePopup;
    QuillobardOfferPopup _promoPopup;
    Node* _rateButton = nullptr;
    Node* _parentsButton = nullptr;
    Node* _promoButton = nullptr;
    Button* _parentsShow = nullptr;  // bound to the corner's presenter once the popup is built
};

}  // namespace td
