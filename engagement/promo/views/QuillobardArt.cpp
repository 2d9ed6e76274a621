#include "engagement/promo/views/QuillobardArt.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ProceduralArt.h"
#include "engine/ui/PopupKit.h"

namespace td::QuillobardArt {

namespace {

constexpr float Pi = 3.14159265f;

using PopupArt::Coverage;

// `top` over `bottom`, both straight alpha.
Color Over(Color top, Color bottom) {
    const float a = top.a + bottom.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto mix = [&](float t, float b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The feather in its own frame: u runs from the nib (0) to the tip (1) along the shaft, v across.
struct Feather {
    float ax = 66, ay = 206, bx = 196, by = 52;  // nib and tip, texels of the 256 icon
    void Frame(float x, float y, float& u, float& v, float& length) const {
        const float dx = bx - ax, dy = by - ay;
        length = std::hypot(dx, dy);
        u = ((x - ax) * dx + (y - ay) * dy) / (length * length);
        v = ((x - ax) * -dy + (y - ay) * dx) / length;
    }
};

// Signed distance (texels) to the feather's vane; negative inside.
float VaneDistance(float u, float v, float length) {
    constexpr float start = 0.22f;
    if (u < start || u > 1.02f) return 1e3f;
    const float t = std::clamp((u - start) / (1.0f - start), 0.0f, 1.0f);
    // Wider towards the tip side, a point at the tip, a little narrower on one side. sin(pi) comes
    // out a hair below zero, and pow of that is not a number.
    float half = 34 * std::pow(std::max(0.0f, std::sin(Pi * std::pow(t, 0.8f))), 0.6f);
    if (v < 0) half *= 0.82f;
    float d = std::abs(v) - half;
    // A split in the vane, as real quills have: a thin wedge cut in from the outer edge.
    const float along = u * length - 0.62f * length;
    if (v > 0 && v > half * 0.45f) d = std::max(d, 2.2f - std::abs(along + (v - half) * 0.35f));
    return d;
}

}  // namespace

std::shared_ptr<Sprite> AppIcon() {
    static auto sprite = DrawProceduralSprite(256, 256, "quillobard_icon", [](float x, float y) {
        const float tile = RoundedBoxDistance(x, y, 128, 128, 124, 124, 58);
        if (tile > 1) return Color{0, 0, 0, 0};
        // A warm tile: apricot at the top to raspberry below, with a soft light across the top.
        Color c = Lerp({1.0f, 0.7f, 0.4f, 1}, {0.88f, 0.33f, 0.58f, 1}, std::clamp(y / 256.0f, 0.0f, 1.0f));
        const float glow = std::clamp(1 - std::hypot(x - 90, y - 40) / 150, 0.0f, 1.0f);
        c = Over(Color::White().WithAlpha(0.28f * glow * glow), c);

        // Music note behind the quill: a yellow head with a stem and a flag.
        const float head = std::hypot((x - 174) / 1.25f, y - 176) - 17;
        const float stem = RoundedBoxDistance(x, y, 192, 128, 4.5f, 46, 4);
        const float flag = SegmentDistance(x, y, 192, 84, 214, 112) - 6;
        const float note = std::min({head, stem, flag});
        c = Over(Color{1.0f, 0.88f, 0.32f, 1}.WithAlpha(Coverage(note)), c);

        Feather feather;
        float u, v, length;
        feather.Frame(x, y, u, v, length);
        // Shadow first, a few texels down and right.
        float su, sv, sl;
        feather.Frame(x - 5, y - 6, su, sv, sl);
        c = Over(Color{0.35f, 0.1f, 0.3f, 0.25f * Coverage(VaneDistance(su, sv, sl) / 2)}, c);
        const float vane = VaneDistance(u, v, length);
        // Barbs: a faint stripe pattern slanting away from the shaft.
        const float barbs = 0.5f + 0.5f * std::sin((u * length + std::abs(v) * 0.9f) * 0.55f);
        Color vaneColor = Lerp({1, 1, 1, 1}, {0.93f, 0.93f, 1.0f, 1}, barbs * std::clamp(std::abs(v) / 30, 0.0f, 1.0f));
        c = Over(vaneColor.WithAlpha(Coverage(vane)), c);
        // The shaft, from the nib to the tip, and the dark inked nib.
        // The shaft stops short of the tip, where the vane is narrower than it.
        const float shaft = SegmentDistance(x, y, feather.ax, feather.ay, feather.bx, feather.by) - 2.6f;
        c = Over(Color{0.86f, 0.82f, 0.9f, Coverage(shaft) * (u > 0.12f && u < 0.88f ? 1.0f : 0.0f)}, c);
        const float nibHalf = 7 * std::clamp(u / 0.2f, 0.0f, 1.0f);
        const float nib = (u >= 0 && u <= 0.2f) ? std::abs(v) - nibHalf : 1e3f;
        c = Over(Color{0.25f, 0.2f, 0.42f, Coverage(nib)}, c);
        // A drop of ink under the nib.
        c = Over(Color{0.25f, 0.2f, 0.42f, Coverage(std::hypot(x - 58, y - 216) - 7)}, c);
        return c.WithAlpha(c.a * Coverage(tile));
    });
    return sprite;
}

std::shared_ptr<Sprite> DownloadArrow() {
    static auto sprite = DrawProceduralSprite(64, 64, "quillobard_download", [](float x, float y) {
        float d = SegmentDistance(x, y, 32, 8, 32, 38) - 5;
        d = std::min(d, SegmentDistance(x, y, 18, 26, 32, 40) - 5);
        d = std::min(d, SegmentDistance(x, y, 46, 26, 32, 40) - 5);
        d = std::min(d, SegmentDistance(x, y, 12, 54, 52, 54) - 4);
        return Color::White().WithAlpha(Coverage(d));
    });
    return sprite;
}

}  // namespace td::QuillobardArt
