/*
 * Builds the offer popup from a shared popup frame and runs it as a named view. The model's
 * ShowOffer shows the view, the download button executes the model's Download, and the close
 * button and back key both end in Close. The component holds the back key only while it is active,
 * with _registered recording whether the service currently has it. The view name is registered
 * before Bind subscribes, since showing and hiding go by that name.
 */
#include "engagement/promo/views/QuillobardOffer.h"

#include "engagement/promo/views/QuillobardArt.h"
#include "engine/core/Errors.h"
#include "engine/scene/ProceduralArt.h"
#include "engine/ui/PopupKit.h"

namespace td {

namespace {

constexpr Vec2 PanelSize{720, 660};
constexpr float WellSize = 280, IconSize = 204;
constexpr float WellY = 258, NameY = 448;
constexpr Vec2 DownloadSize{400, 108};

Text& AddLabel(Node& node, float fontSize, Color color) {
    auto& text = node.AddComponent<Text>();
    text.fontSize = fontSize;
    text.color = color;
    return text;
}

// Each star's centre lies outside the well's radius of 140: the first, at (-150, -96), is about
// 178 from the centre.
void AddSparkles(Node& well) {
    struct Sparkle {
        Vec2 offset;  // from the well's centre
        float size, rotation;
        Color color;
    };
    const Sparkle sparkles[] = {
        {{-150, -96}, 54, 12, {1.0f, 0.8f, 0.25f, 1}},
        {{156, -70}, 40, -18, {0.55f, 0.8f, 1.0f, 1}},
        {{138, 112}, 48, 24, {1.0f, 0.62f, 0.7f, 1}},
        {{-140, 104}, 32, -8, {0.62f, 0.88f, 0.6f, 1}},
    };
    int index = 0;
    for (const auto& s : sparkles) {
        Node& star = well.CreateChild("Sparkle" + std::to_string(index++));
        auto& rt = UiRect(star);
        rt.sizeDelta = {s.size, s.size};
        rt.anchoredPosition = s.offset;
        star.SetLocalRotation(s.rotation);
        AddImage(star, StarSprite(), s.color, false);
    }
}

Button& BuildDownload(Node& panel, const QuillobardOfferDeps& deps) {
    // The centre's y is 660 - 40 - 54 = 566, which keeps 40 free between the button and the
    // panel's lower edge.
    Node& node = PlaceChild(panel, "Download", DownloadSize, {0, PanelSize.y - 40 - DownloadSize.y / 2});
    auto& button = node.AddComponent<Button>();
    auto pill = PopupArt::RoundedRect(static_cast<int>(DownloadSize.x), static_cast<int>(DownloadSize.y),
                                           DownloadSize.y / 2);
    Node& face = CreateStretchedChild(node, "Face");
    AddImage(face, pill, PopupArt::Shade, true);
    Node& top = CreateStretchedChild(face, "Pill");
    // The pill is 8 shorter than the face and sits 4 higher, so the top edges meet and 8 units of
    // shade show below as the button's thickness.
    UiRect(top).sizeDelta = {0, -8};
    UiRect(top).anchoredPosition = {0, -4};
    AddImage(top, pill, QuillobardArt::Download, false);

    Node& arrow = top.CreateChild("Arrow");
    auto& arrowRect = UiRect(arrow);
    // Equal anchors pin the arrow to the pill's left edge at mid-height, so sizeDelta is its real
    // size; it covers x from 32 to 92.
    arrowRect.anchorMin = arrowRect.anchorMax = {0, 0.5f};
    arrowRect.sizeDelta = {60, 60};
    arrowRect.anchoredPosition = {62, 0};
    AddImage(arrow, QuillobardArt::DownloadArrow(), Color::White(), false);

    Node& label = CreateStretchedChild(top, "Label");
    auto& labelRect = UiRect(label);
    // On the 400 wide pill the label is 270 wide with its centre at 238, so it runs from 103 to
    // 373 and stays clear of the arrow.
    labelRect.sizeDelta = {-130, 0};
    labelRect.anchoredPosition = {38, 0};
    AddLabel(label, 46, Color::White());
    label.AddComponent<LocalizedLabel>().Bind(deps.localization, "ui_promo_open", "Download");
    node.AddComponent<PressPunch>().Bind(button, deps.tweener, face);
    return button;
}

}  // namespace

// The back button service was handed a reference to this object, so it must let go before the
// object is gone.
QuillobardOffer::~QuillobardOffer() { SetBackRegistered(false); }

void QuillobardOffer::Bind(QuillobardViewModel& model, ViewManager& views, IBackButtonService& backButtons,
                           Button& download, Button& close) {
    _views = &views;
    _backButtons = &backButtons;
    // Binding again must not leave the old subscriptions, or one click would act twice.
    _subscriptions.Clear();
    _subscriptions += model.ShowOffer.Subscribe([this] { _views->Show(ViewName, true); });
    _subscriptions += download.onClick.Subscribe([&model] { model.Download.Execute(); });
    _subscriptions += close.onClick.Subscribe([this] { Close(); });
    // An OnActiveChanged that arrived before Bind had no service to register with, so the present
    // state is caught up here.
    SetBackRegistered(GetNode().ActiveInHierarchy());
}

// Gives up the back key before asking for the hide, so it does not depend on when the node turns
// inactive. A later OnActiveChanged(false) then finds nothing to change.
void QuillobardOffer::Close() {
    SetBackRegistered(false);
    if (_views) _views->Hide(ViewName, true);
}

void QuillobardOffer::OnActiveChanged(bool activeInHierarchy) { SetBackRegistered(activeInHierarchy); }

void QuillobardOffer::SetBackRegistered(bool registered) {
    // Several paths lead here, and acting only on a change keeps Register and UnRegister strictly
    // paired.
    if (!_backButtons || registered == _registered) return;
    // The flag changes before the service is called, so a nested call with the same value returns
    // at once.
    _registered = registered;
    if (registered) _backButtons->Register(*this);
    else _backButtons->UnRegister(*this);
}

QuillobardOfferPopup BuildQuillobardOfferPopup(Node& parent, const QuillobardOfferDeps& deps) {
    TD_ASSERT(CanvasOf(parent) != nullptr, "build the offer popup under a node with a Canvas");
    QuillobardOfferPopup popup;
    PopupFrameStyle style{PanelSize, "ui_promo_title", "Another game from us", false};
    style.cornerRadius = 44;
    style.titleInset = 130;
    style.titleY = 66;
    // The close button comes after the download button, so it is built below.
    const PopupFrame frame = BuildPopupFrame(parent, QuillobardOffer::ViewName, style, deps.tweener, deps.localization);
    Node& root = *frame.root;
    Node& panel = *frame.panel;
    popup.root = &root;

    Node& well = PlaceChild(panel, "Well", {WellSize, WellSize}, {0, WellY});
    AddImage(well, PopupArt::Disc(static_cast<int>(WellSize)), QuillobardArt::Well, false);
    AddSparkles(well);
    // Sits 8 lower than the icon and is created before it, so only a rim of shade shows beneath.
    Node& iconShade = well.CreateChild("IconShade");
    UiRect(iconShade).sizeDelta = {IconSize, IconSize};
    UiRect(iconShade).anchoredPosition = {0, 8};
    AddImage(iconShade, PopupArt::RoundedRect(static_cast<int>(IconSize), static_cast<int>(IconSize), 48),
             PopupArt::Shade, false);
    Node& icon = well.CreateChild("Icon");
    UiRect(icon).sizeDelta = {IconSize, IconSize};
    AddImage(icon, QuillobardArt::AppIcon(), Color::White(), false);

    // The app's name is a name: the same in every language.
    Node& name = PlaceChild(panel, "Name", {PanelSize.x - 80, 80}, {0, NameY});
    auto& nameText = AddLabel(name, 60, QuillobardArt::NameInk);
    nameText.text = "Quillobard";
    nameText.outline = 3;

    popup.download = &BuildDownload(panel, deps);
    // On the corner, half off the card: easy to find, away from the download button.
    popup.close = &BuildPopupClose(panel, 24, deps.tweener);
    deps.views.Register(QuillobardOffer::ViewName, QuillobardOffer::Category, root);
    popup.offer = &root.AddComponent<QuillobardOffer>();
    popup.offer->Bind(deps.model, deps.views, deps.backButtons, *popup.download, *popup.close);
    return popup;
}

}  // namespace td
