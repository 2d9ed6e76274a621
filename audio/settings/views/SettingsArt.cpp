/*
 * Draws the settings icons from formulas on a 128 by 128 canvas with y pointing down. Each shape
 * is a test that says whether a point is inside, built by joining or cutting simple forms, and the
 * drawing helper turns the answers into a sprite. Each sprite is made on the first call and shared
 * by all later ones.
 */
#include "audio/settings/views/SettingsArt.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ProceduralArt.h"

namespace td::SettingsArt {

namespace {

constexpr float Pi = 3.14159265f;
// Transparent white rather than transparent black, so blending it with a white edge changes only
// the alpha.
const Color Clear{1, 1, 1, 0};
constexpr int Size = 128;

Color Fill(bool inside) { return inside ? Color::White() : Clear; }

// Turns the point into the ellipse's own axes, then applies the usual ellipse equation. With y
// down a negative angle lifts the right end, as in the note heads at -22.
bool InEllipse(float x, float y, float cx, float cy, float rx, float ry, float degrees) {
    float a = degrees * Pi / 180, dx = x - cx, dy = y - cy;
    float u = dx * std::cos(a) + dy * std::sin(a), v = -dx * std::sin(a) + dy * std::cos(a);
    return (u * u) / (rx * rx) + (v * v) / (ry * ry) <= 1;
}

// Inside the convex polygon given clockwise on screen (y down).
bool InConvex(float x, float y, const Vec2* points, int count) {
    for (int i = 0; i < count; ++i) {
        Vec2 a = points[i], b = points[(i + 1) % count];
        // A negative cross product means the point is outside this edge. For the edge (0,0) to
        // (10,0), the point (5,5) below it gives 50 and stays in, while (5,-5) gives -50 and is
        // out; a point on the edge counts as inside.
        if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) < 0) return false;
    }
    return true;
}

// Takes a plain function pointer, so the shape lambdas can't capture anything.
std::shared_ptr<Sprite> Draw(const char* name, bool (*inside)(float, float)) {
    return DrawProceduralSprite(Size, Size, name, [inside](float x, float y) { return Fill(inside(x, y)); }, 4);
}

}  // namespace

std::shared_ptr<Sprite> MusicNote() {
    static auto sprite = Draw("settings_music", [](float x, float y) {
        bool heads = InEllipse(x, y, 40, 98, 18, 13, -22) || InEllipse(x, y, 94, 86, 18, 13, -22);
        // The right stem is the left one moved 54 right and 12 up, the same step as between the
        // heads. Both tops end within the beam.
        bool stems = (x >= 49 && x <= 57 && y >= 30 && y <= 96) || (x >= 103 && x <= 111 && y >= 18 && y <= 84);
        static constexpr Vec2 beamCorners[] = {{49, 28}, {111, 14}, {111, 32}, {49, 46}};
        bool beam = InConvex(x, y, beamCorners, 4);
        return heads || stems || beam;
    });
    return sprite;
}

std::shared_ptr<Sprite> Speaker() {
    static auto sprite = Draw("settings_speaker", [](float x, float y) {
        bool body = RoundedBoxDistance(x, y, 30, 64, 12, 17, 4) <= 0;
        static constexpr Vec2 coneCorners[] = {{38, 47}, {68, 22}, {68, 106}, {38, 81}};
        bool cone = InConvex(x, y, coneCorners, 4);
        float dx = x - 70, dy = y - 64, r = std::hypot(dx, dy);
        bool facing = dx > 0 && std::abs(std::atan2(dy, dx)) <= 0.8f;
        // Two arcs 10 thick around (70, 64), at radius 19 to 29 and 39 to 49, kept within 0.8
        // radians (about 46 degrees) of straight right.
        bool waves = facing && (std::abs(r - 24) <= 5 || std::abs(r - 44) <= 5);
        return body || cone || waves;
    });
    return sprite;
}

std::shared_ptr<Sprite> SpeechBubble() {
    static auto sprite = Draw("settings_speech", [](float x, float y) {
        bool bubble = RoundedBoxDistance(x, y, 64, 56, 50, 38, 30) <= 0;
        static constexpr Vec2 tailCorners[] = {{30, 80}, {58, 88}, {24, 114}};
        bool tail = InConvex(x, y, tailCorners, 3);
        bool dot = false;
        for (float cx : {38.0f, 64.0f, 90.0f}) dot = dot || std::hypot(x - cx, y - 56) <= 9;
        // The dots are holes, so whatever lies behind the icon shows through them.
        return (bubble || tail) && !dot;
    });
    return sprite;
}

std::shared_ptr<Sprite> Gear() {
    static auto sprite = Draw("settings_gear", [](float x, float y) {
        float dx = x - 64, dy = y - 64, r = std::hypot(dx, dy);
        constexpr float sector = 2 * Pi / 8;
        // The angle to the nearest of eight tooth centres, at most half a sector (about 0.39). An
        // angle of 0.7 is 0.085 short of the centre at 0.785, so it falls on a tooth.
        float off = std::abs(std::remainder(std::atan2(dy, dx), sector));
        // Teeth a little narrower at the tip, as a real gear's are.
        float halfTooth = Lerp(0.26f, 0.19f, std::clamp((r - 42) / 16, 0.0f, 1.0f));
        // Solid up to 46, teeth only from there to 60; the next line cuts the hole of radius 18.
        bool body = r <= 46 || (r <= 60 && off <= halfTooth);
        return body && r >= 18;
    });
    return sprite;
}

std::shared_ptr<Sprite> Check() {
    static auto sprite = Draw("settings_check", [](float x, float y) {
        // The nearer of two strokes that meet at (52, 94); a reach of 11 makes them 22 thick with
        // round ends.
        return std::min(SegmentDistance(x, y, 24, 66, 52, 94), SegmentDistance(x, y, 52, 94, 104, 34)) <= 11;
    });
    return sprite;
}

std::shared_ptr<Sprite> OffSlash() {
    static auto sprite = DrawProceduralSprite(Size, Size, "settings_off_slash", [](float x, float y) {
        float d = SegmentDistance(x, y, 20, 20, 108, 108);
        // The white core is tested first; the dark edge takes what is left between 7 and 13.
        if (d <= 7) return Color::White();
        if (d <= 13) return Color{0.45f, 0.45f, 0.52f, 1};
        return Clear;
    }, 4);
    return sprite;
}

}  // namespace td::SettingsArt
