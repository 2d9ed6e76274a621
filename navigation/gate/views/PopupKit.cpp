#include "navigation/gate/views/PopupKit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/scene/ProceduralArt.h"

namespace td {

namespace PopupArt {

float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

std::shared_ptr<Sprite> RoundedRect(int width, int height, float radius) {
    static std::map<std::tuple<int, int, int>, std::shared_ptr<Sprite>> cache;
    auto key = std::make_tuple(width, height, static_cast<int>(std::lround(radius * 4)));
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const float hw = width / 2.0f, hh = height / 2.0f;
    auto sprite = DrawProceduralSprite(width, height, fmt::format("popup_round_{}x{}", width, height),
                                       [=](float x, float y) {
                                           float d = RoundedBoxDistance(x, y, hw, hh, hw - 0.5f, hh - 0.5f, radius);
                                           return Color::White().WithAlpha(Coverage(d));
                                       },
                                       1);
    cache[key] = sprite;
    return sprite;
}

std::shared_ptr<Sprite> Disc(int diameter) {
    static std::map<int, std::shared_ptr<Sprite>> cache;
    if (auto it = cache.find(diameter); it != cache.end()) return it->second;
    const float r = diameter / 2.0f;
    auto sprite = DrawProceduralSprite(diameter, diameter, fmt::format("popup_disc_{}", diameter),
                                       [=](float x, float y) {
                                           float d = std::hypot(x - r, y - r) - (r - 0.5f);
                                           return Color::White().WithAlpha(Coverage(d));
                                       },
                                       1);
    cache[diameter] = sprite;
    return sprite;
}

std::shared_ptr<Sprite> Cross() {
    static auto sprite = DrawProceduralSprite(64, 64, "popup_cross", [](float x, float y) {
        float d = std::min(SegmentDistance(x, y, 18, 18, 46, 46), SegmentDistance(x, y, 46, 18, 18, 46)) - 6;
        return Color::White().WithAlpha(Coverage(d));
    }, 1);
    return sprite;
}

}  // namespace PopupArt

void LocalizedLabel::Bind(const Localization* localization, std::string term, std::string english) {
    _term = std::move(term);
    _text.reset();
    Text& label = GetNode().RequireComponent<Text>();
    if (localization && localization->HasTranslation(_term)) {
        Text* target = &label;
        _text.emplace(*localization, _term, [target](const std::string& text) { target->text = text; });
    } else {
        label.text = std::move(english);
    }
}

void PressPunch::Bind(Button& button, Tweener& tweener, Node& face) {
    Node* target = &face;
    Tweener* clock = &tweener;
    _click = button.onClick.Subscribe([this, target, clock] {
        // A quick second tap starts again from rest instead of stacking on the first.
        _punch.Kill();
        target->SetLocalScale({1, 1});
        _punch = clock->Punch([target] { return target->LocalScale(); }, [target](Vec2 s) { target->SetLocalScale(s); },
                              Vec2{0.12f, 0.12f}, Seconds, 6, 1);
        _punch.SetLink(target->Lifetime());
    });
}

ClosablePopup::~ClosablePopup() {
    if (_registered) _backButtons->UnRegister(*this);
}

void ClosablePopup::Bind(ViewManager& views, std::string viewName, IBackButtonService& backButtons, Button& close) {
    _views = &views;
    _viewName = std::move(viewName);
    _backButtons = &backButtons;
    _close = close.onClick.Subscribe([this] { Close(); });
    OnActiveChanged(GetNode().ActiveInHierarchy());
}

void ClosablePopup::Close() {
    OnActiveChanged(false);
    if (_views) _views->Hide(_viewName);
}

void ClosablePopup::OnActiveChanged(bool activeInHierarchy) {
    if (!_backButtons || activeInHierarchy == _registered) return;
    _registered = activeInHierarchy;
    if (activeInHierarchy) _backButtons->Register(*this);
    else _backButtons->UnRegister(*this);
}

Node& PlaceChild(Node& parent, std::string name, Vec2 size, Vec2 topCentreOffset) {
    Node& node = parent.CreateChild(std::move(name));
    auto& rt = UiRect(node);
    rt.anchorMin = rt.anchorMax = {0.5f, 0};
    rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = size;
    rt.anchoredPosition = topCentreOffset;
    return node;
}

PopupFrame BuildPopupFrame(Node& parent, std::string name, const PopupFrameStyle& style, Tweener& tweener,
                           const Localization* localization) {
    PopupFrame frame;
    Node& root = CreateStretchedChild(parent, std::move(name));
    frame.root = &root;
    AddImage(CreateStretchedChild(root, "Dim"), nullptr, PopupArt::Dim, true);

    const int w = static_cast<int>(style.panelSize.x), h = static_cast<int>(style.panelSize.y);
    auto card = PopupArt::RoundedRect(w, h, 40);
    Node& shade = root.CreateChild("Shade");
    auto& shadeRect = UiRect(shade);
    shadeRect.sizeDelta = style.panelSize;
    shadeRect.anchoredPosition = {0, 10};  // peeks out below the card
    AddImage(shade, card, PopupArt::Shade, false);

    Node& panel = root.CreateChild("Panel");
    UiRect(panel).sizeDelta = style.panelSize;
    AddImage(panel, card, PopupArt::Paper, true);
    frame.panel = &panel;

    Node& title = PlaceChild(panel, "Title", {style.panelSize.x - 2 * PopupArt::CloseSize, 72}, {0, 62});
    auto& text = title.AddComponent<Text>();
    text.fontSize = 46;
    text.color = PopupArt::Ink;
    title.AddComponent<LocalizedLabel>().Bind(localization, style.titleTerm, style.titleEnglish);
    frame.title = &text;

    if (!style.closeOnCorner) return frame;
    // Over the card's corner, partly off it: easy to find, away from what the popup asks.
    Node& close = panel.CreateChild("Close");
    auto& closeRect = UiRect(close);
    closeRect.anchorMin = closeRect.anchorMax = {1, 0};
    closeRect.pivot = {0.5f, 0.5f};
    closeRect.anchoredPosition = {-24, 24};
    closeRect.sizeDelta = {PopupArt::CloseSize, PopupArt::CloseSize};
    auto& button = close.AddComponent<Button>();
    // A white rim keeps the red disc apart from the card it overlaps.
    Node& face = CreateStretchedChild(close, "Face");
    AddImage(face, PopupArt::Disc(static_cast<int>(PopupArt::CloseSize)), Color::White(), true);
    Node& disc = CreateStretchedChild(face, "Disc");
    UiRect(disc).sizeDelta = {-14, -14};
    AddImage(disc, PopupArt::Disc(static_cast<int>(PopupArt::CloseSize) - 14), PopupArt::CloseFace, false);
    Node& cross = CreateStretchedChild(disc, "Cross");
    UiRect(cross).sizeDelta = {-30, -30};
    AddImage(cross, PopupArt::Cross(), Color::White(), false);
    close.AddComponent<PressPunch>().Bind(button, tweener, face);
    frame.close = &close;
    return frame;
}

}  // namespace td
