#include "games/popit/views/PopItArt.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/scene/ProceduralArt.h"

namespace td::PopItArt {

namespace {

constexpr float Pi = 3.14159265f;
const Color Clear{1, 1, 1, 0};

// Inside the triangle a, b, c (either winding).
bool InTriangle(float px, float py, Vec2 a, Vec2 b, Vec2 c) {
    auto side = [&](Vec2 p0, Vec2 p1) { return (p1.x - p0.x) * (py - p0.y) - (p1.y - p0.y) * (px - p0.x); };
    float d0 = side(a, b), d1 = side(b, c), d2 = side(c, a);
    bool negative = d0 < 0 || d1 < 0 || d2 < 0, positive = d0 > 0 || d1 > 0 || d2 > 0;
    return !(negative && positive);
}

}  // namespace

std::shared_ptr<Sprite> TurnOverIcon() {
    static auto sprite = DrawProceduralSprite(128, 128, "popit_turn", [](float x, float y) {
        const float cx = 64, cy = 64, radius = 38, half = 9;
        float dx = x - cx, dy = y - cy;
        float r = std::hypot(dx, dy);
        float a = std::atan2(dy, dx);  // 0 to the right, growing clockwise on screen
        // Two arcs of about 140 degrees with gaps at the top right and bottom left.
        for (float start : {-Pi / 4 + 0.35f, 3 * Pi / 4 + 0.35f}) {
            float along = std::remainder(a - start, 2 * Pi);
            if (along >= 0 && along <= 2.3f && std::abs(r - radius) <= half) return Color::White();
            // The arrow head at the arc's end, pointing on round the circle.
            float end = start + 2.3f;
            Vec2 tip{cx + radius * std::cos(end + 0.5f), cy + radius * std::sin(end + 0.5f)};
            Vec2 outer{cx + (radius + 2.2f * half) * std::cos(end), cy + (radius + 2.2f * half) * std::sin(end)};
            Vec2 inner{cx + (radius - 2.2f * half) * std::cos(end), cy + (radius - 2.2f * half) * std::sin(end)};
            if (InTriangle(x, y, tip, outer, inner)) return Color::White();
        }
        return Clear;
    }, 3);
    return sprite;
}

std::shared_ptr<Sprite> TiltPad() {
    static auto sprite = DrawProceduralSprite(192, 192, "popit_tilt_pad", [](float x, float y) {
        const float c = 96;
        float r = std::hypot(x - c, y - c);
        if (r > 94) return Clear;
        // Four arrow heads near the rim, pointing out: the ways the board can lean.
        for (int i = 0; i < 4; ++i) {
            float a = static_cast<float>(i) * Pi / 2;
            Vec2 dir{std::cos(a), std::sin(a)}, side{-dir.y, dir.x};
            Vec2 tip{c + dir.x * 84, c + dir.y * 84};
            Vec2 base{c + dir.x * 66, c + dir.y * 66};
            if (InTriangle(x, y, tip, base + side * 14, base - side * 14)) return Color{1, 1, 1, 0.95f};
        }
        // A well: lighter towards its lower right, where the light from the upper left falls.
        float shade = std::clamp(0.86f + 0.1f * ((x - c) + (y - c)) / 94, 0.76f, 0.96f);
        float rim = r > 86 ? 1.0f : 0.0f;
        float v = Lerp(shade, 1.0f, rim);
        return Color{v, v, v, 1};
    }, 3);
    return sprite;
}

std::shared_ptr<Sprite> TiltKnob() {
    static auto sprite = DrawProceduralSprite(96, 96, "popit_tilt_knob", [](float x, float y) {
        float r = std::hypot(x - 48, y - 48);
        if (r > 46) return Clear;
        // A ball lit from the upper left.
        float glint = std::hypot(x - 34, y - 32);
        float v = std::clamp(1.0f - 0.35f * r / 46 + (glint < 12 ? 0.25f * (1 - glint / 12) : 0.0f), 0.0f, 1.0f);
        return Color{v, v, v, 1};
    }, 3);
    return sprite;
}

}  // namespace td::PopItArt
