#include "engine/ui/PopupKit.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/Errors.h"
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

Node& PlaceChild(Node& parent, std::string name, Vec2 size, Vec2 topCentreOffset) {
    Node& node = parent.CreateChild(std::move(name));
    auto& rt = UiRect(node);
    rt.anchorMin = rt.anchorMax = {0.5f, 0};
    rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = size;
    rt.anchoredPosition = topCentreOffset;
    return node;
}

Button& BuildPopupClose(Node& panel, float inset, Tweener& tweener) {
    // Over the card's corner, partly off it: easy to find, away from what the popup asks.
    Node& close = panel.CreateChild("Close");
    auto& closeRect = UiRect(close);
    closeRect.anchorMin = closeRect.anchorMax = {1, 0};
    closeRect.pivot = {0.5f, 0.5f};
    closeRect.anchoredPosition = {-inset, inset};
    closeRect.sizeDelta = {PopupArt::CloseSize, PopupArt::CloseSize};
    auto& button = close.AddComponent<Button>();
    const int size = static_cast<int>(PopupArt::CloseSize);
    // A white rim keeps the red disc apart from the card it overlaps.
    Node& face = CreateStretchedChild(close, "Face");
    AddImage(face, PopupArt::Disc(size), Color::White(), true);
    Node& disc = CreateStretchedChild(face, "Disc");
    UiRect(disc).sizeDelta = {-14, -14};
    AddImage(disc, PopupArt::Disc(size - 14), PopupArt::CloseFace, false);
    Node& cross = CreateStretchedChild(disc, "Cross");
    UiRect(cross).sizeDelta = {-30, -30};
    AddImage(cross, PopupArt::Cross(), Color::White(), false);
    close.AddComponent<PressPunch>().Bind(button, tweener, face);
    return button;
}

Button& BuildCornerButton(Node& parent, std::string name, float size, Vec2 anchor, Vec2 offset,
                          std::shared_ptr<Sprite> icon, Color iconColor, Tweener& tweener,
                          std::optional<float> iconInset) {
    TD_ASSERT(size >= PopupArt::MinTouch, "corner buttons are pressed by grown-up thumbs: at least PopupArt::MinTouch");
    Node& node = parent.CreateChild(std::move(name));
    auto& rt = UiRect(node);
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = anchor;
    rt.anchoredPosition = offset;
    rt.sizeDelta = {size, size};
    auto& button = node.AddComponent<Button>();
    const int px = static_cast<int>(size);
    Node& face = CreateStretchedChild(node, "Face");
    Node& shade = CreateStretchedChild(face, "Shade");
    UiRect(shade).anchoredPosition = {0, 5};  // peeks out below: it reads as a key to press
    AddImage(shade, PopupArt::Disc(px), PopupArt::Shade, false);
    Node& top = CreateStretchedChild(face, "Disc");
    AddImage(top, PopupArt::Disc(px), PopupArt::Paper, true);
    Node& picture = CreateStretchedChild(top, "Icon");
    const float inset = iconInset.value_or(size * 0.36f);
    UiRect(picture).sizeDelta = {-inset, -inset};
    AddImage(picture, std::move(icon), iconColor, false).preserveAspect = true;
    node.AddComponent<PressPunch>().Bind(button, tweener, face);
    return button;
}

PopupFrame BuildPopupFrame(Node& parent, std::string name, const PopupFrameStyle& style, Tweener& tweener,
                           const Localization* localization) {
    PopupFrame frame;
    Node& root = CreateStretchedChild(parent, std::move(name));
    frame.root = &root;
    AddImage(CreateStretchedChild(root, "Dim"), nullptr, PopupArt::Dim, true);

    const int w = static_cast<int>(style.panelSize.x), h = static_cast<int>(style.panelSize.y);
    auto card = PopupArt::RoundedRect(w, h, style.cornerRadius);
    Node& shade = root.CreateChild("Shade");
    auto& shadeRect = UiRect(shade);
    shadeRect.sizeDelta = style.panelSize;
    shadeRect.anchoredPosition = {0, style.shadeDrop};
    AddImage(shade, card, PopupArt::Shade, false);

    Node& panel = root.CreateChild("Panel");
    UiRect(panel).sizeDelta = style.panelSize;
    AddImage(panel, card, PopupArt::Paper, true);
    frame.panel = &panel;

    if (!style.titleTerm.empty()) {
        Node& title =
            PlaceChild(panel, "Title", {style.panelSize.x - style.titleInset, 72}, {0, style.titleY});
        auto& text = title.AddComponent<Text>();
        text.fontSize = style.titleFontSize;
        text.color = PopupArt::Ink;
        title.AddComponent<LocalizedLabel>().Bind(localization, style.titleTerm, style.titleEnglish);
        frame.title = &text;
    }

    if (style.closeOnCorner) frame.close = &BuildPopupClose(panel, style.closeInset, tweener).GetNode();
    return frame;
}

}  // namespace td
