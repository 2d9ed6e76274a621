/*
 * Makes the maze's pictures from shading functions that map a pixel position to a colour. White,
 * Basket and Tick are drawn on their first call and kept in function-local statics, so later
 * callers share the same sprite; the remaining pictures come from the engine's own helpers.
 */
#include "games/maze/views/MazeArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/ProceduralArt.h"

namespace td::MazeArt {

namespace {


std::shared_ptr<Sprite> Draw(int w, int h, std::string name, const std::function<Color(float, float)>& shade,
                             float pixelsPerUnit = 100) {
    return DrawProceduralSprite(w, h, std::move(name), shade, 3, pixelsPerUnit);
}

float Segment(float px, float py, float ax, float ay, float bx, float by) {
    return SegmentDistance(px, py, ax, ay, bx, by);
}

// Transparent white rather than black: averaging it with a white edge lowers the alpha and leaves
// the hue alone.
const Color Clear{1, 1, 1, 0};

}  // namespace

// Moves each channel towards 1 and keeps alpha: 0.2 with amount 0.5 becomes 0.6.
Color Lighter(Color c, float amount) {
    return {Lerp(c.r, 1, amount), Lerp(c.g, 1, amount), Lerp(c.b, 1, amount), c.a};
}
Color Darker(Color c, float amount) { return {c.r * (1 - amount), c.g * (1 - amount), c.b * (1 - amount), c.a}; }

std::shared_ptr<Sprite> White() {
    // Four pixels at 4 pixels per unit make a square one world unit wide.
    static auto sprite = Draw(4, 4, "maze_white", [](float, float) { return Color::White(); }, 4);
    return sprite;
}

std::shared_ptr<Sprite> Disc() { return DiscSprite(); }

std::shared_ptr<Sprite> VerticalGradient(Color top, Color bottom) {
    return VerticalGradientSprite(top, bottom, "maze_gradient");
}

std::shared_ptr<Sprite> Basket() {
    static auto sprite = Draw(160, 112, "maze_basket", [](float x, float y) {
        const Color wicker{0.80f, 0.55f, 0.26f, 1}, dark{0.55f, 0.34f, 0.14f, 1}, rim{0.66f, 0.42f, 0.18f, 1};
        // The rim across the top, then a body that narrows towards the bottom.
        if (y >= 14 && y <= 30 && x >= 6 && x <= 154) return RoundedBoxDistance(x, y, 80, 22, 74, 8, 8) <= 0 ? rim : Clear;
        if (y < 30 || y > 108) return Clear;
        // t runs from 0 under the rim to 1 at y = 108, so at y = 69 the half width is 59.
        float t = (y - 30) / 78.0f;
        float half = Lerp(68, 50, t);
        if (std::abs(x - 80) > half) return Clear;
        bool band = static_cast<int>((y - 30) / 13) % 2 == 0;
        // Every second 13-pixel band is shifted by 9, half a strand, which staggers the weave. At
        // x = 80 the strand is dark at y = 30 (68 / 18 gives 3) and light at y = 43 (74 / 18 gives
        // 4).
        bool weave = static_cast<int>((x - 80 + half + (band ? 0 : 9)) / 18) % 2 == 0;
        return weave ? wicker : dark;
    });
    return sprite;
}


std::shared_ptr<Sprite> Tick() {
    static auto sprite = Draw(96, 96, "maze_tick", [](float x, float y) {
        // Two strokes meet at (40, 72); the distance limit of 9 makes them 18 pixels thick with
        // round ends.
        float d = std::min(Segment(x, y, 18, 50, 40, 72), Segment(x, y, 40, 72, 80, 26));
        return d <= 9 ? Color::White() : Clear;
    });
    return sprite;
}

std::shared_ptr<Sprite> RoundedCard() { return RoundedCardSprite(); }

}  // namespace td::MazeArt
