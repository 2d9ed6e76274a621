#pragma once
// The parents' corner as the composition builds it: the corner popup (a message in a soft well,
// "One more", "Say thank you", "Leave a tip" and a close button), the thanks popup that asks for a
// store review, and the menu's small heart button that opens the corner behind the gate.
//
// Node names, for tests and the autoplayer:
//   <parent>/ForMoms/Panel/Message/Line.<0..2>, .../Panel/OneMore, .../Panel/Thanks, .../Panel/Tip,
//   .../Panel/Close
//   <parent>/ThanksPopupReview/Panel/Text/Line.<0..1>, .../Panel/Review, .../Panel/Close
//   <parent>/ParentsCornerButton
#include <string>

#include "engagement/parents/views/ParentsPresenters.h"
#include "engine/tween/Tweener.h"

namespace td {

struct ParentsCornerDeps {
    IAnalyticsService& analytics;
    AskParentalGate askParentalGate;
    SpeakFunction speak;
    IPreferences& preferences;
    IAppReviewService& reviewService;  // the thanks popup's review
    IPurchaseService& purchases;       // the tip
    ViewManager& views;
    IBackButtonService& backButtons;
    Tweener& tweener;
    const Localization* localization = nullptr;  // none: English labels, message terms as they are
    std::string tipSku = ThanksButton::DefaultSku;
};

// A handle on the built popups; valid while their nodes live.
struct ParentsCorner {
    static constexpr const char* Category = "Popup";

    Node* root = nullptr;
    ForMomsPresenter* presenter = nullptr;
    WrappedTermLabel* message = nullptr;
    Button* oneMore = nullptr;
    Button* thanks = nullptr;
    Button* tip = nullptr;
    Button* close = nullptr;
    ThanksButton* tipButton = nullptr;

    Node* thanksRoot = nullptr;
    ThanksPopupWithReview* thanksPopup = nullptr;
    Button* review = nullptr;
    Button* thanksClose = nullptr;
};

// Builds both popups as the last children of parent (a stretched UI node under a Canvas, shared with
// the other popups) and registers them with the view manager as ForMomsPresenter::ViewName and
// ThanksPopupWithReview::PopupName, hidden.
ParentsCorner BuildParentsCornerPopup(Node& parent, const ParentsCornerDeps& deps);

struct ParentsCornerButtonDeps {
    ForMomsPresenter& corner;
    Tweener& tweener;
};

// A small round heart button in the parent's top-left corner (move its RectTransform to place it
// elsewhere); its click opens the corner behind the gate. parent is a menu node drawn under the
// popups' layer, so the dim covers the button while a popup is up.
Button& BuildParentsCornerButton(Node& parent, const ParentsCornerButtonDeps& deps);
// The same button before the corner exists; ForMomsPresenter::BindShowButton makes it open the corner.
Button& BuildParentsCornerButton(Node& parent, Tweener& tweener);

}  // namespace td
