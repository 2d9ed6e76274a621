/*
 * Turns a click into a question to the parental gate, and a yes into the model's ShowOffer
 * command. The builder makes the corner button, adds the component to the same node and binds it;
 * Bind has to come before any press, because Open asserts a model.
 */
#include "engagement/promo/views/QuillobardButton.h"

#include "engagement/promo/views/QuillobardArt.h"
#include "engine/core/Errors.h"
#include "engine/ui/PopupKit.h"

namespace td {

void QuillobardButton::Bind(QuillobardViewModel& model, std::function<Observable<bool>()> askParentalGate) {
    TD_ASSERT(askParentalGate, "bind the parental gate to the Quillobard button");
    _model = &model;
    _askParentalGate = std::move(askParentalGate);
    Button& button = GetNode().RequireComponent<Button>();
    _click = button.onClick.Subscribe([this] { Open(); });
    Node* node = &GetNode();
    _enabled = model.FeatureEnabledInRemoteConfig.Subscribe([node](bool enabled) { node->SetActive(enabled); });
}

void QuillobardButton::Open() {
    TD_ASSERT(_model != nullptr, "call QuillobardButton::Bind before it is pressed");
    // Assigning _answer drops the subscription of an earlier press, so a late yes to that one
    // opens nothing.
    _answer = _askParentalGate().Subscribe([this](bool passed) {
        if (passed) _model->ShowOffer.Execute();
    });
}

QuillobardButton& BuildQuillobardButton(Node& parent, const QuillobardButtonDeps& deps) {
    Button& corner = BuildCornerButton(parent, "QuillobardButton", QuillobardButton::Size, {1, 0},
                                       {-36 - QuillobardButton::Size - 28, 32}, QuillobardArt::AppIcon(),
                                       Color::White(), deps.tweener, 30);
    Node& node = corner.GetNode();
    auto& button = node.AddComponent<QuillobardButton>();
    button.Bind(deps.model, deps.askParentalGate);
    return button;
}

}  // namespace td
