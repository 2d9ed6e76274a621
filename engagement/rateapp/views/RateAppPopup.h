#pragma once
// The rate-app dialog as the composition builds it: a friendly card with a title, a question, five
// big stars, Cancel and Rate; and the menu's round star button that opens it behind the gate.
//
// Node names, for tests and the autoplayer:
//   <parent>/RateApp/Panel/Title, .../Panel/Question
//   <parent>/RateApp/Panel/Stars/Star.<0..4>        (each a Button; its lit picture is Face/Lit)
//   <parent>/RateApp/Panel/Cancel, .../Panel/Rate
//   <parent>/RateAppButton
#include <array>

#include "engagement/rateapp/views/RateAppPresenters.h"
#include "engine/localization/Localization.h"
#include "engine/tween/Tweener.h"

namespace td {

struct RateAppPopupDeps {
    RateAppModel& model;
    ViewManager& views;
    IBackButtonService& backButtons;
    FrameScheduler& scheduler;  // drives the stars' blink
    Tweener& tweener;
    const Localization* localization = nullptr;  // none: English
};

// A handle on a built popup; valid while its nodes live.
struct RateAppPopup {
    static constexpr const char* Category = "Popup";
    static constexpr float StarSize = 132;
    static constexpr float BlinkSeconds = 0.9f;

    Node* root = nullptr;
    RateAppPresenter* presenter = nullptr;
    Animator* stars = nullptr;
    std::array<Button*, RateAppModel::StarCount> starButtons{};
    std::array<Node*, RateAppModel::StarCount> litImages{};
    Button* rate = nullptr;
    Button* cancel = nullptr;
    Text* question = nullptr;
};

// Builds the popup as the last child of parent (a stretched UI node under a Canvas, shared with the
// other popups), registers it with the view manager as RateAppModel::PopupName (hidden) and makes
// it what the model's Show opens.
RateAppPopup BuildRateAppPopup(Node& parent, const RateAppPopupDeps& deps);

struct RateAppButtonDeps {
    RateAppModel& model;
    AskParentalGate askParentalGate;
    Tweener& tweener;
};

// A round star button in the parent's top-right corner, left of the settings gear (move its
// RectTransform to place it elsewhere). parent is a menu node drawn under the popups' layer.
RateAppButton& BuildRateAppButton(Node& parent, const RateAppButtonDeps& deps);

}  // namespace td
