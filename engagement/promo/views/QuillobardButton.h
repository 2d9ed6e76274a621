#pragma once
// The menu's button for the sibling app: shown only while remote configuration has the feature on;
// each press asks the parental gate, and only a right answer opens the offer.
//
// Node name: <parent>/QuillobardButton (a Button, with this component).
#include <functional>

#include "engagement/promo/QuillobardViewModel.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/PopupKit.h"

namespace td {

class QuillobardButton final : public Component {
public:
    static constexpr float Size = PopupArt::CornerButtonSize;

    // Uses the Button on its own node. The model must outlive the button.
    void Bind(QuillobardViewModel& model, std::function<Observable<bool>()> askParentalGate);
    // What a click does.
    void Open();

private:
    QuillobardViewModel* _model = nullptr;
    std::function<Observable<bool>()> _askParentalGate;
    Subscription _enabled;
    Subscription _click;
    Subscription _answer;  // only the latest ask can still be answered
};

struct QuillobardButtonDeps {
    QuillobardViewModel& model;
    std::function<Observable<bool>()> askParentalGate;  // ParentalGatesModel::Show(true)
    Tweener& tweener;
};

// A round button with the sibling app's icon, in the parent's top-right corner left of where the
// settings gear sits (move its RectTransform to place it elsewhere).
QuillobardButton& BuildQuillobardButton(Node& parent, const QuillobardButtonDeps& deps);

}  // namespace td
