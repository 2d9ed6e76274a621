#pragma once
// The offer popup: the sibling app's icon and name on a friendly card, a big Download button that
// goes (through the model, behind the parental gate) to the app's store page, and a close button.
// Opens on every ShowOffer; closed by its close button or the back key.
//
// Node names, for tests and the autoplayer:
//   <parent>/QuillobardOffer/Panel/Download
//   <parent>/QuillobardOffer/Panel/Close
#include <string>

#include "engagement/promo/QuillobardViewModel.h"
#include "engine/localization/Localization.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/BackButtonService.h"
#include "engine/ui/ViewManager.h"

namespace td {

class QuillobardOffer final : public Component, public IBackButtonHandler {
public:
    static constexpr const char* ViewName = "QuillobardOffer";
    static constexpr const char* Category = "Popup";

    ~QuillobardOffer() override;
    // The view is registered with `views` under ViewName. All must outlive the popup.
    void Bind(QuillobardViewModel& model, ViewManager& views, IBackButtonService& backButtons, Button& download,
              Button& close);
    void Close();
    void OnBackButtonPressed() override { Close(); }
    void OnActiveChanged(bool activeInHierarchy) override;

private:
    void SetBackRegistered(bool registered);

    ViewManager* _views = nullptr;
    IBackButtonService* _backButtons = nullptr;
    bool _registered = false;
    Subscriptions _subscriptions;
};

struct QuillobardOfferDeps {
    QuillobardViewModel& model;
    ViewManager& views;
    IBackButtonService& backButtons;
    Tweener& tweener;
    const Localization* localization = nullptr;  // none: English
};

struct QuillobardOfferPopup {
    Node* root = nullptr;
    QuillobardOffer* offer = nullptr;
    Button* download = nullptr;
    Button* close = nullptr;
};

// Builds the popup as the last child of parent (a stretched UI node under a Canvas, shared with the
// parental gate so the gate opens in front of it) and registers it, hidden.
QuillobardOfferPopup BuildQuillobardOfferPopup(Node& parent, const QuillobardOfferDeps& deps);

}  // namespace td
