#pragma once
// The scene side of the rate-app dialog: the menu's rate button (behind the parental gate), the
// popup's presenter (Rate, Cancel, the back key, the stars' blink) and one presenter per star.
#include <memory>
#include <string>

#include "engagement/rateapp/LinkOut.h"
#include "engagement/rateapp/RateAppModel.h"
#include "engine/scene/Animator.h"
#include "engine/scene/Ui.h"
#include "engine/ui/BackButtonService.h"
#include "engine/ui/PopupKit.h"
#include "engine/ui/ViewManager.h"

namespace td {

// Each click asks the parental gate; a right answer opens the dialog (RateAppModel::Show).
class RateAppButton final : public Component {
public:
    // The model must outlive the button.
    void Bind(Button& button, RateAppModel& model, AskParentalGate askParentalGate);
    // What a click does.
    void Open();

private:
    RateAppModel* _model = nullptr;
    AskParentalGate _askParentalGate;
    Subscription _click;
    // Only the latest ask can still be answered: each gate Show ends the one before.
    Subscription _answer;
};

class RateAppPresenter final : public Component, public IBackButtonHandler {
public:
    static constexpr const char* BlinkTrigger = "Blink";

    // All must outlive the presenter. The popup is the view registered as RateAppModel::PopupName.
    void Bind(RateAppModel& model, IBackButtonService& backButtons, ViewManager& views, Button& rate, Button& cancel,
              Animator& stars);
    // The back key cancels, like the Cancel button.
    void OnBackButtonPressed() override;
    // The back key is ours exactly while the popup is up.
    void OnActiveChanged(bool activeInHierarchy) override;

private:
    void Hide();

    RateAppModel* _model = nullptr;
    ViewManager* _views = nullptr;
    BackKeyRegistration _backKey;
    Subscriptions _subscriptions;
};

// One star: its button chooses it, its selected image shows whether it is lit.
class RateAppStarButtonPresenter final : public Component {
public:
    void Bind(std::unique_ptr<RateAppStarModel> model, Button& button, Node& selectedImage, int starIndex);
    RateAppStarModel& Model() const { return *_model; }

private:
    std::unique_ptr<RateAppStarModel> _model;
    Subscriptions _subscriptions;
};

}  // namespace td
