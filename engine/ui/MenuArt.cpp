/*
 * Draws menu pictures from small functions that turn a texel position into a colour. Each public
 * function sets up its geometry, then hands a shading lambda to Draw, which passes it on to
 * DrawProceduralSprite at a fixed quality setting. Shapes come from distance tests: a texel is
 * painted when it lies near enough to a segment, ring, box or centre. Positions are in texels with
 * y growing downwards, and the mazes and the scratch cover share DistanceToSegment.
 */
#include "engine/ui/MenuArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>

#include "engine/scene/ProceduralArt.h"

namespace td::MenuArt {

namespace {


std::shared_ptr<Sprite> Draw(int w, int h, std::string name, const std::function<Color(float, float)>& shade) {
    return DrawProceduralSprite(w, h, std::move(name), shade, 4);
}

// Projects the point onto the line and clamps t to 0..1, so beyond an end the distance is to that
// end and strokes get round caps. The two ends must differ, because the squared length is the
// divisor.
float DistanceToSegment(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

constexpr float CardSize = 128, CardRadius = 20;

std::shared_ptr<Sprite> RoundedCard() {
    return Draw(128, 128, "menu_card", [](float x, float y) {
        // Clamping finds the nearest point of the card's inner rectangle. An edge texel (64, 5)
        // maps to (64, 20), 15 away and opaque; the corner (0, 0) maps to (20, 20), about 28 away
        // and clear.
        float cx = std::clamp(x, CardRadius, CardSize - CardRadius);
        float cy = std::clamp(y, CardRadius, CardSize - CardRadius);
        return Color{1, 1, 1, std::hypot(x - cx, y - cy) <= CardRadius ? 1.0f : 0.0f};
    });
}

std::shared_ptr<Sprite> BackArrow() {
    return Draw(64, 64, "menu_back_arrow", [](float x, float y) {
        // Head: a triangle with its tip on the left; shaft: a bar to the right.
        bool head = x >= 6 && x <= 34 && std::abs(y - 32) <= (x - 6) * (24.0f / 28.0f);
        // The shaft starts at x = 30 while the head runs to 34, so the two overlap and no gap
        // shows at the join.
        bool shaft = x >= 30 && x <= 58 && std::abs(y - 32) <= 8;
        return Color{1, 1, 1, head || shaft ? 1.0f : 0.0f};
    });
}

std::shared_ptr<Sprite> VerticalGradient(Color top, Color bottom) {
    return Draw(2, 64, "menu_gradient", [top, bottom](float, float y) {
        float t = y / 64;
        return Color{Lerp(top.r, bottom.r, t), Lerp(top.g, bottom.g, t), Lerp(top.b, bottom.b, t),
                     Lerp(top.a, bottom.a, t)};
    });
}

std::shared_ptr<Sprite> ScratchCover() {
    struct Stroke {
        float ax, ay, bx, by;
    };
    // A zigzag, as a finger would scratch it.
    static constexpr Stroke strokes[] = {{10, 14, 50, 26}, {50, 26, 14, 38}, {14, 38, 52, 50}};
    return Draw(64, 64, "menu_scratch_cover", [](float x, float y) {
        for (auto& s : strokes)
            if (DistanceToSegment(x, y, s.ax, s.ay, s.bx, s.by) < 3.5f) return Color{0.6f, 0.6f, 0.65f, 0};
        // Cover and strokes share one grey and differ in alpha alone, so mixing across a stroke's
        // edge brings in no other colour.
        return Color{0.6f, 0.6f, 0.65f, 1};
    });
}

namespace {

struct Line {
    float ax, ay, bx, by;
};

// Half the wall's thickness, since it is compared with a distance from the centre line: walls are
// 9 texels wide.
constexpr float MazeStroke = 4.5f;
constexpr float Pi = 3.14159265f;

bool OnAnyLine(float x, float y, const Line* lines, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (DistanceToSegment(x, y, lines[i].ax, lines[i].ay, lines[i].bx, lines[i].by) <= MazeStroke) return true;
    return false;
}

}  // namespace

std::shared_ptr<Sprite> SquareMazeIcon() {
    // A 4 x 4 grid of 28-texel cells from (8, 8), drawn as a real maze: the way in at the top left,
    // the way out at the bottom right, one path between.
    constexpr float A = 8, B = 36, C = 64, D = 92, E = 120;
    static constexpr Line lines[] = {
        {B, A, E, A}, {A, A, A, E}, {A, E, D, E}, {E, A, E, E},  // frame with its two openings
        {B, A, B, C}, {A, D, C, D}, {C, B, C, D}, {C, B, D, B},  // inner walls
        {D, C, E, C}, {D, C, D, D}, {B, C, C, C},
    };
    return Draw(128, 128, "menu_maze_square", [](float x, float y) {
        return Color{1, 1, 1, OnAnyLine(x, y, lines, std::size(lines)) ? 1.0f : 0.0f};
    });
}

std::shared_ptr<Sprite> RoundMazeIcon() {
    struct Ring {
        float radius, gapFrom, gapTo;  // the gap, in degrees counter-clockwise from the right
    };
    // The last gap runs past 360 to cross the rightward direction. An angle of 5 misses 330..370
    // as it stands but matches as 365, which is why the gap test below also tries angle + 360.
    static constexpr Ring rings[] = {{58, 60, 95}, {40, 200, 240}, {22, 330, 370}};
    // Spokes are in texels with y down, unlike the ring angles. They bridge neighbouring rings: 22
    // to 40 on the right, 40 to 58 below, and 40 to 58 up-left, where 28.3 and 41 are those radii
    // divided by the square root of 2.
    static constexpr Line spokes[] = {{64 + 22, 64, 64 + 40, 64}, {64, 64 + 40, 64, 64 + 58},
                                      {64 - 28.3f, 64 - 28.3f, 64 - 41, 64 - 41}};
    return Draw(128, 128, "menu_maze_round", [](float x, float y) {
        float dx = x - 64, dy = 64 - y;
        float r = std::hypot(dx, dy);
        float angle = std::atan2(dy, dx) * 180 / Pi;
        if (angle < 0) angle += 360;
        for (auto& ring : rings) {
            if (std::abs(r - ring.radius) > MazeStroke) continue;
            bool inGap = (angle >= ring.gapFrom && angle <= ring.gapTo) ||
                         (angle + 360 >= ring.gapFrom && angle + 360 <= ring.gapTo);
            if (!inGap) return Color{1, 1, 1, 1};
        }
        return Color{1, 1, 1, OnAnyLine(x, y, spokes, std::size(spokes)) ? 1.0f : 0.0f};
    });
}

std::shared_ptr<Sprite> CardGridIcon(int cards, int rows) {
    rows = std::max(1, rows);
    // Rounds up so that a partial last row still fits: 10 cards in 3 rows give 4 columns, filled
    // 4, 4 and 2.
    const int columns = std::max(1, (cards + rows - 1) / rows);
    const float w = 192, h = 128, gap = 6;
    // The tighter direction sets the square cell. Twelve cards in 3 rows allow 40.5 across but
    // 34.67 down, so cells are 34.67 and the spare width is split evenly by x0.
    const float cell = std::min((w - gap * (columns + 1)) / columns, (h - gap * (rows + 1)) / rows);
    const float x0 = (w - columns * cell - (columns - 1) * gap) / 2, y0 = (h - rows * cell - (rows - 1) * gap) / 2;
    const Color back{0.36f, 0.55f, 0.95f, 1}, star{1.0f, 0.9f, 0.45f, 1};
    return Draw(static_cast<int>(w), static_cast<int>(h), "menu_cards_" + std::to_string(cards),
                [=](float x, float y) {
                    int c = static_cast<int>((x - x0) / (cell + gap)), r = static_cast<int>((y - y0) / (cell + gap));
                    // The cast truncates towards zero, so a texel just left of or above the grid
                    // would count as column or row 0 without the first two tests. Texels in a gap
                    // belong to the cell before it and are dropped by the box distance.
                    if (x < x0 || y < y0 || c >= columns || r >= rows || r * columns + c >= cards)
                        return Color{1, 1, 1, 0};
                    float cx = x0 + c * (cell + gap) + cell / 2, cy = y0 + r * (cell + gap) + cell / 2;
                    float d = RoundedBoxDistance(x, y, cx, cy, cell / 2, cell / 2, cell * 0.18f);
                    if (d > 0) return Color{1, 1, 1, 0};
                    return std::hypot(x - cx, y - cy) < cell * 0.17f ? star : back;
                });
}

std::shared_ptr<Sprite> PopitIcon(bool hexagon) {
    static const Color rainbow[] = {{0.95f, 0.33f, 0.35f, 1}, {0.99f, 0.6f, 0.2f, 1}, {0.99f, 0.85f, 0.25f, 1},
                                    {0.4f, 0.8f, 0.4f, 1},    {0.35f, 0.6f, 0.95f, 1}, {0.65f, 0.45f, 0.9f, 1}};
    return Draw(128, 128, hexagon ? "menu_popit_hex" : "menu_popit_rect", [hexagon](float x, float y) {
        const float pitch = 19;
        // Six rows of 19 texels are centred on 64, spanning y = 7 to 121. At y = 64 this gives row
        // 3, whose centre is 73.5.
        int row = static_cast<int>(std::floor((y - 64) / pitch + 3));
        if (row < 0 || row > 5) return Color{1, 1, 1, 0};
        float cy = 64 + (row - 2.5f) * pitch;
        // A hexagon's rows are shorter at the top and bottom and sit half a bubble apart.
        int count = hexagon ? 6 - std::abs(2 * row - 5) / 2 : 6;
        float half = count * pitch / 2;
        float lx = x - 64 + half;
        if (lx < 0 || lx >= count * pitch) return Color{1, 1, 1, 0};
        float cx = 64 - half + (std::floor(lx / pitch) + 0.5f) * pitch;
        float d = std::hypot(x - cx, y - cy);
        if (d > pitch * 0.46f) return Color{1, 1, 1, 0};
        Color c = rainbow[row];
        // A highlight up-left makes each bubble read as a dome.
        float light = std::clamp(1 - std::hypot(x - cx + 3, y - cy + 3) / (pitch * 0.5f), 0.0f, 1.0f);
        return Color{std::min(1.0f, c.r + light * 0.35f), std::min(1.0f, c.g + light * 0.35f),
                     std::min(1.0f, c.b + light * 0.35f), 1};
    });
}

}  // namespace td::MenuArt
