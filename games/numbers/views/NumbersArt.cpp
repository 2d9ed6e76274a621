/*
 * Computes the game's pictures from shading functions that map a pixel position to a colour, with
 * the star sprites tinted from a shared one instead. Inside a shader y grows downwards from the
 * top edge, while pivots are measured upwards from the bottom, so a pivot y of 1 is the top.
 * Sprites are kept in function statics: the first call draws, later calls return the same object,
 * and a change made to it shows wherever it is used.
 */
#include "games/numbers/views/NumbersArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/ProceduralArt.h"

namespace td::NumbersArt {

namespace {

constexpr float Pi = 3.14159265f;
// White under zero alpha, so blending an edge towards it brings in no dark fringe.
const Color Clear{1, 1, 1, 0};

std::shared_ptr<Sprite> Draw(int w, int h, std::string name, Vec2 pivot,
                             const std::function<Color(float, float)>& shade) {
    auto sprite = DrawProceduralSprite(w, h, std::move(name), shade, 3);
    sprite->pivot = pivot;
    return sprite;
}

Color Mix(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// Gives 0 to just under 1 for negative input too: -0.25 becomes 0.75.
float Fract(float v) { return v - std::floor(v); }

// The canopy's outline, shared by the canopy and the strings that meet its rim.
constexpr float CanopyW = 256, CanopyH = 128, CanopyCx = 128, CanopyRimY = 104, CanopyRx = 124, CanopyRy = 96;
// Sets the scallops, the seams and where the strings meet the rim. The colour table in Canopy
// needs one entry per panel.
constexpr int CanopyPanels = 5;
// The rim at 104 plus 16 reaches y 120, inside the 128 high bitmap; a depth above 24 would be cut
// off.
constexpr float ScallopDepth = 16;

}  // namespace

// Moves each channel part of the way to 1 and keeps alpha: 0.6 lightened by 0.25 gives 0.7, while
// Darker by 0.25 gives 0.45.
Color Lighter(Color c, float amount) { return {Lerp(c.r, 1, amount), Lerp(c.g, 1, amount), Lerp(c.b, 1, amount), c.a}; }
Color Darker(Color c, float amount) { return {c.r * (1 - amount), c.g * (1 - amount), c.b * (1 - amount), c.a}; }

std::shared_ptr<Sprite> Sky() {
    static auto sprite = VerticalGradientSprite({0.42f, 0.72f, 0.97f, 1}, {0.82f, 0.94f, 1.0f, 1}, "numbers_sky");
    return sprite;
}

std::shared_ptr<Sprite> Cloud() {
    static auto sprite = Draw(256, 128, "numbers_cloud", {0.5f, 0.5f}, [](float x, float y) {
        struct Puff {
            float x, y, r;
        };
        constexpr Puff puffs[] = {{62, 84, 36}, {112, 62, 50}, {168, 68, 44}, {206, 88, 30}, {130, 92, 34}};
        bool inside = false;
        for (const Puff& p : puffs) inside = inside || std::hypot(x - p.x, y - p.y) <= p.r;
        // The lowest puff reaches y 126 (92 + 34), so the cut at 114 gives the cloud a flat base.
        if (!inside || y > 114) return Clear;
        // A faint blue belly, so the cloud reads against a pale sky.
        return Mix(Color::White(), {0.86f, 0.92f, 0.99f, 1}, std::clamp((y - 60) / 54.0f, 0.0f, 1.0f));
    });
    return sprite;
}

std::shared_ptr<Sprite> Hills() {
    static auto sprite = Draw(512, 128, "numbers_hills", {0.5f, 1.0f}, [](float x, float y) {
        // One full turn across the width. The waves below use whole multiples of it, 2 and 5, so
        // the left and right ends meet at the same height.
        const float u = x / 512.0f * 2 * Pi;
        // The crest stays between 11 and 57 (34 plus or minus 23), so it doesn't touch the
        // bitmap's top edge.
        const float crest = 34 + 16 * std::sin(2 * u + 0.7f) + 7 * std::sin(5 * u + 1.9f);
        if (y < crest) return Clear;
        const Color top{0.58f, 0.83f, 0.38f, 1}, bottom{0.34f, 0.62f, 0.26f, 1};
        Color c = Mix(top, bottom, std::clamp((y - crest) / 80.0f, 0.0f, 1.0f));
        return y - crest < 4 ? Lighter(c, 0.25f) : c;
    });
    return sprite;
}

std::shared_ptr<Sprite> Plank() {
    static auto sprite = Draw(256, 32, "numbers_plank", {0.5f, 1.0f}, [](float x, float y) {
        // The distance is positive outside the shape; half sizes of 127 and 15 leave a one pixel
        // margin around the plank.
        if (RoundedBoxDistance(x, y, 128, 16, 127, 15, 5) > 0) return Clear;
        const Color wood{0.80f, 0.54f, 0.29f, 1};
        if (y < 6) return Lighter(wood, 0.3f);
        if (y > 26) return Darker(wood, 0.3f);
        // Streaks along the plank, about 7 pixels apart in y, bent by the slow inner sine. Only
        // the peaks above 0.6 are darkened, which keeps the lines thin.
        const float grain = std::sin(y * 0.9f + 3 * std::sin(x * 0.05f));
        return grain > 0.6f ? Darker(wood, 0.08f) : wood;
    });
    return sprite;
}

std::shared_ptr<Sprite> Bracket() {
    static auto sprite = Draw(48, 64, "numbers_bracket", {0.5f, 1.0f}, [](float x, float y) {
        // Half the bracket's width shrinks from 23 at the top to 6 at the bottom, for example 14.5
        // at y 32.
        const float half = Lerp(23, 6, y / 64.0f);
        if (std::abs(x - 24) > half || y > 62) return Clear;
        const Color wood{0.62f, 0.40f, 0.20f, 1};
        return std::abs(x - 24) > half - 3 ? Darker(wood, 0.25f) : wood;
    });
    return sprite;
}

std::shared_ptr<Sprite> Canopy() {
    // The pivot is (128 - 104) / 128 = 0.1875 up from the bitmap's bottom, on the rim line; the
    // scallops hang below it.
    static auto sprite = Draw(static_cast<int>(CanopyW), static_cast<int>(CanopyH), "numbers_canopy",
                              {0.5f, (CanopyH - CanopyRimY) / CanopyH}, [](float x, float y) {
        const float dx = (x - CanopyCx) / CanopyRx;
        if (std::abs(dx) > 1) return Clear;
        const float panelWidth = 2 * CanopyRx / CanopyPanels;
        if (y <= CanopyRimY) {
            const float dy = (CanopyRimY - y) / CanopyRy;
            if (dx * dx + dy * dy > 1) return Clear;
        } else {
            // Each panel bulges down between two strings.
            const float bulge = ScallopDepth * std::sin(Pi * Fract((x - (CanopyCx - CanopyRx)) / panelWidth));
            // A panel is 2 * 124 / 5 = 49.6 wide. The bulge is 0 where two panels meet and 16 in a
            // panel's middle.
            if (y > CanopyRimY + bulge) return Clear;
        }
        // Gores narrow towards the top, as on a dome.
        const float height = std::clamp((CanopyRimY - y) / CanopyRy, 0.0f, 1.0f);
        // The dome's relative half width at this height, from the unit circle: at height 0.8 it is
        // 0.6, so the panels there are 60% as wide as at the rim.
        const float width = std::sqrt(std::max(0.0f, 1 - height * height));
        // The floor of 0.05 avoids dividing by zero at the very top. The cap of 0.999 keeps
        // `along` below 5, so the right edge still falls in the last panel.
        const float u = std::clamp((x - CanopyCx) / (CanopyRx * std::max(width, 0.05f)), -1.0f, 0.999f);
        // Position counted in panels: the centre line has u 0 and gives 2.5, the middle of panel
        // 2.
        const float along = (u + 1) / 2 * CanopyPanels;
        const Color colours[CanopyPanels] = {{0.95f, 0.33f, 0.30f, 1}, {1.0f, 0.62f, 0.20f, 1}, {1.0f, 0.85f, 0.30f, 1},
                                             {0.35f, 0.78f, 0.40f, 1}, {0.30f, 0.60f, 0.95f, 1}};
        Color c = colours[std::clamp(static_cast<int>(along), 0, CanopyPanels - 1)];
        // Distance to the nearer side of the panel, in panel widths; 0.04 is about 2 pixels at the
        // rim and less higher up, where panels narrow.
        const float seam = std::min(Fract(along), 1 - Fract(along));
        if (seam < 0.04f) c = Lighter(c, 0.45f);
        // Shade the lower part, so the canopy looks round.
        return Darker(c, 0.18f * (1 - height));
    });
    return sprite;
}

std::shared_ptr<Sprite> Strings() {
    static auto sprite = Draw(static_cast<int>(CanopyW), 128, "numbers_strings", {0.5f, 0.0f}, [](float x, float y) {
        // From the box's top corners (bottom edge) to the rim points between the canopy's panels.
        const float panelWidth = 2 * CanopyRx / CanopyPanels;
        // The strings meet the rim 124 and 74.4 from the centre, the latter being the first seam
        // inwards. The seams at 24.8 get no string.
        const float rimOuter = CanopyRx, rimInner = CanopyRx - panelWidth;
        const float boxOuter = 68, boxInner = 30;
        // Starts far beyond the bitmap, so the first segment's distance replaces it; after the
        // loop d belongs to the nearest string.
        float d = 1e9f;
        for (float side : {-1.0f, 1.0f}) {
            d = std::min(d, SegmentDistance(x, y, CanopyCx + side * boxOuter, 127, CanopyCx + side * rimOuter, 1));
            d = std::min(d, SegmentDistance(x, y, CanopyCx + side * boxInner, 127, CanopyCx + side * rimInner, 1));
        }
        // Anything within 1.6 of a string's middle is painted, so the lines are about 3 pixels
        // thick.
        return d <= 1.6f ? Color{0.88f, 0.88f, 0.92f, 1} : Clear;
    });
    return sprite;
}

std::shared_ptr<Sprite> StandInBox() {
    static auto sprite = Draw(128, 128, "numbers_box", {0.5f, 0.5f}, [](float x, float y) {
        const float d = RoundedBoxDistance(x, y, 64, 66, 56, 54, 10);
        if (d > 0) return Clear;
        const Color card{0.88f, 0.64f, 0.36f, 1};
        // Inside the box d is negative, so this is a 5 pixel border. It is tested before the tape,
        // which therefore stops at the border.
        if (d > -5) return Darker(card, 0.25f);
        if (x >= 54 && x <= 74 && y < 58) return Color{0.66f, 0.42f, 0.24f, 1};  // the tape over the lid
        if (std::abs(y - 46) < 1.5f) return Darker(card, 0.18f);                  // the lid's edge
        return y < 46 ? Lighter(card, 0.15f) : card;
    });
    return sprite;
}

const std::vector<std::shared_ptr<Sprite>>& BurstStars() {
    static const std::vector<std::shared_ptr<Sprite>> stars = [] {
        // The shared star, recoloured: particles take one colour per system, the sprites give the mix.
        const Color colours[] = {{1.0f, 0.84f, 0.2f, 1}, {1.0f, 0.45f, 0.35f, 1}, {0.4f, 0.75f, 1.0f, 1},
                                 {0.5f, 0.88f, 0.45f, 1}};
        std::vector<std::shared_ptr<Sprite>> out;
        auto base = StarSprite();
        auto* pixels = dynamic_cast<PixelTexture*>(base->texture.get());
        for (const Color& c : colours) {
            // Without readable pixels the untinted star goes in once per colour, so callers still
            // get four sprites.
            if (!pixels) {
                out.push_back(base);
                continue;
            }
            auto tinted = std::make_shared<PixelTexture>(pixels->Width(), pixels->Height());
            // The tint is applied to a copy, because the base star is shared with other users.
            tinted->Pixels() = pixels->Pixels();
            auto& p = tinted->Pixels();
            // Four bytes a pixel; the fourth, alpha, is left as it was. Products are cut to whole
            // numbers: 255 * 0.5 gives 127.
            for (size_t i = 0; i + 3 < p.size(); i += 4) {
                p[i] = static_cast<std::uint8_t>(static_cast<float>(p[i]) * c.r);
                p[i + 1] = static_cast<std::uint8_t>(static_cast<float>(p[i + 1]) * c.g);
                p[i + 2] = static_cast<std::uint8_t>(static_cast<float>(p[i + 2]) * c.b);
            }
            // The bytes were written directly, so the texture has to be told that they changed.
            tinted->MarkDirty();
            out.push_back(Sprite::FromTexture(tinted, "numbers_star", base->pixelsPerUnit));
        }
        return out;
    }();
    return stars;
}

}  // namespace td::NumbersArt
