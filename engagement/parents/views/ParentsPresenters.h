#pragma once
// The parents' corner's presenters: the corner itself (behind the parental gate; one message at a
// time, shown and read aloud), the thanks popup that asks for a store review, and the tip button.
#include <functional>
#include <optional>
#include <string>

#include "core/IAnalyticsService.h"
#include "engagement/parents/ForMomsMessages.h"
#include "engagement/parents/TipPurchase.h"
#include "engagement/rateapp/AppReviewService.h"
#include "engine/localization/Localization.h"
#include "engine/ui/BackButtonService.h"
#include "engine/ui/PopupKit.h"
#include "engine/ui/ViewManager.h"

namespace td {

// Says a text through the corner's own voice (ISpeechService::Speak with its speech-routed source).
using SpeakFunction = std::function<void(const std::string& text)>;

struct ForMomsPresenterDeps {
    IAnalyticsService& analytics;
    AskParentalGate askParentalGate;
    SpeakFunction speak;
    IPreferences& preferences;  // keeps the next message's number (ForMomsMessages::CurrentKey)
    ViewManager& views;
    IBackButtonService& backButtons;
    const Localization* localization = nullptr;  // none: the message's term is shown and said
};

class ForMomsPresenter final : public Component, public IBackButtonHandler {
public:
    static constexpr const char* ViewName = "ForMoms";

    // Everything in deps must outlive the presenter. openThanksPopup opens ThanksPopupReview.
    void Bind(const ForMomsPresenterDeps& deps, WrappedTermLabel& message, Button& close, Button& thanks,
              Button& oneMore, std::function<void()> openThanksPopup);
    // The button that opens the corner (it lives elsewhere, in the menu); may be bound later.
    void BindShowButton(Button& show);

    // The show button's click: the gate, and on a right answer the corner with a new message.
    void Open();
    void Close();
    // Takes the next message, shows it and says it.
    void ShowNewMessage();
    const ForMomsMessages& Messages() const { return *_messages; }

    void OnBackButtonPressed() override { Close(); }
    void OnActiveChanged(bool activeInHierarchy) override;

private:
    IAnalyticsService* _analytics = nullptr;
    AskParentalGate _askParentalGate;
    SpeakFunction _speak;
    std::optional<ForMomsMessages> _messages;
    ViewManager* _views = nullptr;
    const Localization* _localization = nullptr;
    WrappedTermLabel* _message = nullptr;
    std::function<void()> _openThanksPopup;
    BackKeyRegistration _backKey;
    Subscriptions _subscriptions;
    Subscription _showClick;
    Subscription _answer;
};

class ThanksPopupWithReview final : public Component, public IBackButtonHandler {
public:
    static constexpr const char* PopupName = "ThanksPopupReview";

    // All must outlive the popup.
    void Bind(IAnalyticsService& analytics, IAppReviewService& reviewService, ViewManager& views,
              IBackButtonService& backButtons, Button& close, Button& review);
    // Shows the popup and counts the showing.
    void Open();
    // The close button's click (and the back key's).
    void Cancel();
    // The review button's click: the popup goes, then the store review runs; its outcome is not awaited.
    void Review();

    void OnBackButtonPressed() override { Cancel(); }
    void OnActiveChanged(bool activeInHierarchy) override;

private:
    void Hide();

    IAnalyticsService* _analytics = nullptr;
    IAppReviewService* _reviewService = nullptr;
    ViewManager* _views = nullptr;
    BackKeyRegistration _backKey;
    Subscriptions _subscriptions;
    Subscription _review;
};

// A tip: each click "buys" the product sku (TipPagePurchaseService opens the tip page behind the
// gate). Tracks "thanks_<sku>" when it went through, "thanks_<sku>_canceled" when it did not.
class ThanksButton final : public Component {
public:
    static constexpr const char* DefaultSku = "coffe";

    void Bind(Button& button, IAnalyticsService& analytics, IPurchaseService& purchases, std::string sku);
    void Buy();
    const std::string& Sku() const { return _sku; }

private:
    IAnalyticsService* _analytics = nullptr;
    IPurchaseService* _purchases = nullptr;
    std::string _sku;
    Subscription _click;
    Subscription _purchase;
};

}  // namespace td
