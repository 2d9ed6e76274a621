#include "engagement/promo/views/QuillobardButton.h"

#include "engagement/promo/views/PromoParts.h"
#include "engagement/promo/views/QuillobardArt.h"
#include "engine/core/Errors.h"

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
    _answer = _askParentalGate().Subscribe([this](bool passed) {
        if (passed) _model->ShowOffer.Execute();
    });
}

QuillobardButton& BuildQuillobardButton(Node& parent, const QuillobardButtonDeps& deps) {
    Node& node = parent.CreateChild("QuillobardButton");
    auto& rt = UiRect(node);
    rt.anchorMin = rt.anchorMax = {1, 0};
    rt.pivot = {1, 0};
    rt.anchoredPosition = {-36 - QuillobardButton::Size - 28, 32};
    rt.sizeDelta = {QuillobardButton::Size, QuillobardButton::Size};
    node.AddComponent<Button>();
    const int size = static_cast<int>(QuillobardButton::Size);
    Node& face = CreateStretchedChild(node, "Face");
    Node& shade = CreateStretchedChild(face, "Shade");
    UiRect(shade).anchoredPosition = {0, 5};  // peeks out below: it reads as a key to press
    AddImage(shade, QuillobardArt::Disc(size), QuillobardArt::Shade, false);
    Node& disc = CreateStretchedChild(face, "Disc");
    AddImage(disc, QuillobardArt::Disc(size), QuillobardArt::Paper, true);
    Node& icon = CreateStretchedChild(disc, "Icon");
    UiRect(icon).sizeDelta = {-30, -30};
    AddImage(icon, QuillobardArt::AppIcon(), Color::White(), false);
    node.AddComponent<PromoPressPunch>().Bind(node.RequireComponent<Button>(), deps.tweener, face);
    auto& button = node.AddComponent<QuillobardButton>();
    button.Bind(deps.model, deps.askParentalGate);
    return button;
}

}  // namespace td
