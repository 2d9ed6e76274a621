/*
 * Drives the parents' popups and the tip button from clicks. Each Bind keeps pointers to the
 * services and subscribes to the buttons, so it must come before the first Open or Buy. Opening
 * the corner asks the gate first, and only a pass shows the view, takes the back key and brings up
 * a message; the corner reaches the thanks popup only through the callback given to Bind. The
 * review and the purchase are streams from their services, held in members like the click
 * subscriptions.
 */
#include "engagement/parents/views/ParentsPresenters.h"

#include "engine/core/Errors.h"

namespace td {

namespace Events = GameAnalyticsEventNames;

void ForMomsPresenter::Bind(const ForMomsPresenterDeps& deps, WrappedTermLabel& message, Button& close, Button& thanks,
                            Button& oneMore, std::function<void()> openThanksPopup) {
    TD_ASSERT(deps.askParentalGate != nullptr, "the parents' corner is for grown-ups: give it the parental gate");
    _analytics = &deps.analytics;
    _askParentalGate = deps.askParentalGate;
    _speak = deps.speak;
    // Built only now because ForMomsMessages holds a reference to the preferences and has no
    // default constructor; Messages() may be used only after this.
    _messages.emplace(deps.preferences);
    _views = &deps.views;
    _localization = deps.localization;
    _message = &message;
    _openThanksPopup = std::move(openThanksPopup);
    _backKey.Attach(deps.backButtons, *this);
    _subscriptions += oneMore.onClick.Subscribe([this] {
        ShowNewMessage();
        _analytics->TrackEvent(Events::ForMomsOneMorePressed);
    });
    _subscriptions += close.onClick.Subscribe([this] { Close(); });
    _subscriptions += thanks.onClick.Subscribe([this] {
        if (_openThanksPopup) _openThanksPopup();
    });
}

void ForMomsPresenter::BindShowButton(Button& show) {
    // Kept apart from _subscriptions, so binding another show button assigns over this one instead
    // of adding to it.
    _showClick = show.onClick.Subscribe([this] { Open(); });
}

void ForMomsPresenter::Open() {
    TD_ASSERT(_views != nullptr, "call ForMomsPresenter::Bind before the corner is opened");
    // First() takes a single answer for each opening, so a gate that answers again does not use up
    // another message. On a refusal nothing is shown, taken or tracked.
    _answer = _askParentalGate().First().Subscribe([this](bool passed) {
        if (!passed) return;
        _views->Show(ViewName, true);
        _backKey.Set(true);
        ShowNewMessage();
        _analytics->TrackEvent(Events::ForMomsShown);
    });
}

void ForMomsPresenter::Close() {
    _backKey.Set(false);
    _views->Hide(ViewName, true);
}

void ForMomsPresenter::ShowNewMessage() {
    // Each call moves the stored number on, so the term is taken once and used for both label and
    // voice. With 22 stored this gives "complement_22" and leaves 1 for the next time.
    const std::string term = _messages->TakeNext();
    _message->SetTerm(term);
    const std::string said = _localization ? _localization->Translate(term) : term;
    if (_speak) _speak(said);
}

// Covers the node going inactive without Close, for example through a parent: a popup that is not
// visible must not keep the back key. Becoming active again does not take it back; Open does.
void ForMomsPresenter::OnActiveChanged(bool activeInHierarchy) {
    if (!activeInHierarchy) _backKey.Set(false);
}

void ThanksPopupWithReview::Bind(IAnalyticsService& analytics, IAppReviewService& reviewService, ViewManager& views,
                                 IBackButtonService& backButtons, Button& close, Button& review) {
    _analytics = &analytics;
    _reviewService = &reviewService;
    _views = &views;
    _backKey.Attach(backButtons, *this);
    _subscriptions += close.onClick.Subscribe([this] { Cancel(); });
    _subscriptions += review.onClick.Subscribe([this] { Review(); });
}

void ThanksPopupWithReview::Open() {
    TD_ASSERT(_views != nullptr, "call ThanksPopupWithReview::Bind before it is opened");
    _views->Show(PopupName, true);
    _backKey.Set(true);
    _analytics->TrackEvent(Events::ThanksPopupReviewShown);
}

void ThanksPopupWithReview::Cancel() {
    _analytics->TrackEvent(Events::ThanksPopupReviewCanceled);
    Hide();
}

void ThanksPopupWithReview::Review() {
    _analytics->TrackEvent(Events::ThanksPopupReviewPressed);
    // Hiding comes first, so the back key is given up before the review stream starts.
    Hide();
    // The outcome is the review service's own business (it logs); a failure must not reach the log
    // as an unhandled stream error.
    _review = _reviewService->RateApp().Subscribe([] {}, [](std::exception_ptr) {});
}

void ThanksPopupWithReview::Hide() {
    _backKey.Set(false);
    _views->Hide(PopupName, true);
}

void ThanksPopupWithReview::OnActiveChanged(bool activeInHierarchy) {
    if (!activeInHierarchy) _backKey.Set(false);
}

void ThanksButton::Bind(Button& button, IAnalyticsService& analytics, IPurchaseService& purchases, std::string sku) {
    // The sku names the product to buy and also goes into both tracked event names.
    TD_ASSERT(!sku.empty(), "a tip button needs its product id (sku)");
    _analytics = &analytics;
    _purchases = &purchases;
    _sku = std::move(sku);
    _click = button.onClick.Subscribe([this] { Buy(); });
}

void ThanksButton::Buy() {
    TD_ASSERT(_purchases != nullptr, "call ThanksButton::Bind before it is pressed");
    // The purchase is cold, so subscribing is what starts it. Each error counts as canceled,
    // whatever its cause.
    _purchase = _purchases->Buy(_sku).Subscribe(
        [this](const std::string&) { _analytics->TrackEvent(Events::Thanks(_sku)); },
        [this](std::exception_ptr) { _analytics->TrackEvent(Events::ThanksCanceled(_sku)); });
}

}  // namespace td
