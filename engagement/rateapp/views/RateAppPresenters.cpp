/*
 * Connects the buttons, the back key and the star pictures to the rate-app model and keeps no
 * rating rules of its own. Clicks and the back key only execute model commands; hiding, blinking
 * and lighting a star happen in reply to the model's streams, so a command fired from elsewhere
 * has the same effect as a press. Each component does nothing useful until its Bind has run.
 */
#include "engagement/rateapp/views/RateAppPresenters.h"

#include "engine/core/Errors.h"

namespace td {

void RateAppButton::Bind(Button& button, RateAppModel& model, AskParentalGate askParentalGate) {
    TD_ASSERT(askParentalGate != nullptr, "the rate button is for grown-ups: give it the parental gate");
    _model = &model;
    _askParentalGate = std::move(askParentalGate);
    _click = button.onClick.Subscribe([this] { Open(); });
}

void RateAppButton::Open() {
    TD_ASSERT(_model != nullptr, "call RateAppButton::Bind before it is pressed");
    // First ends the subscription after one answer, so one ask can't open the dialog twice. A
    // failed gate leaves everything as it was.
    _answer = _askParentalGate().First().Subscribe([this](bool passed) {
        if (passed) _model->Show.Execute();
    });
}

void RateAppPresenter::Bind(RateAppModel& model, IBackButtonService& backButtons, ViewManager& views, Button& rate,
                            Button& cancel, Animator& stars) {
    _model = &model;
    _views = &views;
    _backKey.Attach(backButtons, *this);
    Animator* blink = &stars;
    _subscriptions += model.TryingRateWithoutStarsObservable().Subscribe([blink] { blink->SetTrigger(BlinkTrigger); });
    _subscriptions += rate.onClick.Subscribe([this] { _model->Rate.Execute(); });
    _subscriptions += cancel.onClick.Subscribe([this] { _model->Cancel.Execute(); });
    _subscriptions += model.Cancel.Subscribe([this] { Hide(); });
    // Rated and not Rate: without a star the popup stays up and only blinks.
    _subscriptions += model.Rated().Subscribe([this] { Hide(); });
    // Shown again while still fading out, the node never went inactive: take the key back here.
    _subscriptions += model.Show.Subscribe([this] { _backKey.Set(true); });
    // Covers a popup that is already showing when it is bound, as OnActiveChanged tells only of
    // later changes.
    _backKey.Set(GetNode().ActiveInHierarchy());
}

void RateAppPresenter::OnBackButtonPressed() {
    if (_model) _model->Cancel.Execute();
}

void RateAppPresenter::OnActiveChanged(bool activeInHierarchy) { _backKey.Set(activeInHierarchy); }

void RateAppPresenter::Hide() {
    // At once, not after the fade: a second back press must reach whatever is below.
    _backKey.Set(false);
    _views->Hide(RateAppModel::PopupName, true);
}

void RateAppStarButtonPresenter::Bind(std::unique_ptr<RateAppStarModel> model, Button& button, Node& selectedImage,
                                      int starIndex) {
    TD_ASSERT(model != nullptr, "give each star button a new RateAppStarModel");
    _model = std::move(model);
    _model->Init(starIndex);
    // The raw pointer stays good in the lambda below: _subscriptions is declared after _model, so
    // it is destroyed first.
    RateAppStarModel* star = _model.get();
    _subscriptions += button.onClick.Subscribe([star] { star->NotifySelected.Execute(); });
    Node* image = &selectedImage;
    _subscriptions += _model->Selected().Subscribe([image](bool lit) { image->SetActive(lit); });
}

}  // namespace td
