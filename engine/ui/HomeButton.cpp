/*
 * Draws the shared home button in code and assembles it as a node tree under a given parent.
 * BuildHomeButton places the disc, adds the Button and, when taps are to be counted, hangs a row
 * of ring images below it. HomeTapDots then keeps pointers to those images and recolours them as
 * the caller reports taps through Show. Each sprite is drawn on first use and shared from then on.
 */
#include "engine/ui/HomeButton.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.h"
#include "engine/scene/ProceduralArt.h"

namespace td {

namespace HomeButtonArt {

std::shared_ptr<Sprite> Disc() {
    constexpr int size = 128;
    constexpr float s = size, half = s / 2;
    static auto sprite = DrawProceduralSprite(size, size, "home_button", [](float px, float py) {
        const float r = std::hypot(px - half, py - half);
        if (r > half - 0.5f) return Color{1, 1, 1, 0};
        // The little house: a roof triangle over a square body with a door.
        const float u = (px - half) / s, v = (py - half) / s;  // -0.5..0.5, v down
        // The roof widens downwards from its tip at v = -0.27: at v = -0.02 its half-width is 0.25
        // * 1.15 = 0.2875, so the eaves overhang the body's 0.19. Roof and body overlap by 0.01 in
        // v, which leaves no seam.
        const bool roof = v > -0.27f && v < -0.02f && std::abs(u) < (v + 0.27f) * 1.15f;
        const bool body = v >= -0.03f && v < 0.25f && std::abs(u) < 0.19f;
        const bool door = v > 0.07f && v < 0.25f && std::abs(u) < 0.06f;
        const Color inside = (roof || body) && !door ? House : HomeButtonArt::Face;
        return r > half - 0.09f * s ? Rim : inside;
    });
    return sprite;
}

std::shared_ptr<Sprite> Ring() {
    constexpr float half = 16;
    static auto sprite = DrawProceduralSprite(32, 32, "home_tap_ring", [](float px, float py) {
        const float r = std::hypot(px - half, py - half);
        if (r > half - 0.5f) return Color{1, 1, 1, 0};
        return r > half * 0.62f ? Rim : HomeButtonArt::Face;
    });
    return sprite;
}

}  // namespace HomeButtonArt

void HomeTapDots::Init(std::vector<Image*> dots) {
    _dots = std::move(dots);
    Show(0);
}

void HomeTapDots::Show(size_t filled) {
    // A count past the end is clamped, so three dots asked to show five report three. The loop
    // repaints the whole row, so a smaller count also empties dots again.
    _filled = std::min(filled, _dots.size());
    for (size_t i = 0; i < _dots.size(); ++i) _dots[i]->color = i < _filled ? Filled : Color::White();
}

HomeButtonView BuildHomeButton(Node& parent, std::string name, const HomeButtonPlace& place) {
    TD_ASSERT(place.size >= 90, "the home button is a child's target: make it at least 90 canvas pixels");
    HomeButtonView view;
    Node& node = parent.CreateChild(std::move(name));
    auto& rt = UiRect(node);
    rt.anchorMin = rt.anchorMax = place.anchor;
    rt.pivot = place.pivot;
    rt.anchoredPosition = place.offset;
    rt.sizeDelta = {place.size, place.size};
    AddImage(node, HomeButtonArt::Disc(), Color::White(), true);
    view.node = &node;
    view.button = &node.AddComponent<Button>();
    if (place.tapDots == 0) return view;

    // Just under the disc, centred: the finger covering the button leaves them in sight.
    Node& row = node.CreateChild("TapDots");
    auto& rowRect = UiRect(row);
    const float n = static_cast<float>(place.tapDots);
    rowRect.anchorMin = rowRect.anchorMax = {0.5f, 1};
    rowRect.pivot = {0.5f, 0};
    rowRect.anchoredPosition = {0, 10};
    // There is one gap fewer than dots: three dots need 3 * 26 + 2 * 12 = 102, and start at 0, 38
    // and 76.
    rowRect.sizeDelta = {n * HomeTapDots::DotSize + (n - 1) * HomeTapDots::Gap, HomeTapDots::DotSize};
    std::vector<Image*> dots;
    for (size_t i = 0; i < place.tapDots; ++i) {
        Node& dot = row.CreateChild("Dot" + std::to_string(i));
        auto& dotRect = UiRect(dot);
        dotRect.anchorMin = dotRect.anchorMax = {0, 0.5f};
        dotRect.pivot = {0, 0.5f};
        dotRect.anchoredPosition = {static_cast<float>(i) * (HomeTapDots::DotSize + HomeTapDots::Gap), 0};
        dotRect.sizeDelta = {HomeTapDots::DotSize, HomeTapDots::DotSize};
        dots.push_back(&AddImage(dot, HomeButtonArt::Ring(), Color::White(), false));
    }
    view.dots = &row.AddComponent<HomeTapDots>();
    view.dots->Init(std::move(dots));
    return view;
}

}  // namespace td
