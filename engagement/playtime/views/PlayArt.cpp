/*
 * Draws the sprites from formulas that give a colour for each point, with y growing downwards.
 * Shapes are tested one after another and a later hit replaces the earlier colour, so the order of
 * the tests is the order of the layers. Each sprite is made on the first call and kept in a
 * static, so later calls share it.
 */
#include "engagement/playtime/views/PlayArt.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ProceduralArt.h"

namespace td::PlayArt {

namespace {

// White with zero alpha, so a blend between it and a white shape changes only the alpha.
const Color Clear{1, 1, 1, 0};
const Color Fur{0.64f, 0.46f, 0.32f, 1};
const Color FurDark{0.52f, 0.36f, 0.24f, 1};
const Color Muzzle{0.9f, 0.78f, 0.62f, 1};
const Color Pink{0.96f, 0.66f, 0.66f, 1};
const Color Ink{0.25f, 0.17f, 0.13f, 1};

// Distance in units of the radii: with cx 256 and rx 150, x = 406 on the centre line gives exactly
// 1, the edge.
float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return std::sqrt(dx * dx + dy * dy);  // below 1 inside
}

// A closed eye: the lower half of a thin ring, a happy sleeping curve.
bool ClosedEye(float x, float y, float cx, float cy) {
    float r = std::hypot(x - cx, y - cy);
    // The ring runs from 17 to 27 pixels around the centre; y at or below cy keeps the lower half.
    return y >= cy && std::abs(r - 22) <= 5;
}

}  // namespace

std::shared_ptr<Sprite> SleepyBear() {
    static auto sprite = DrawProceduralSprite(512, 400, "rest_bear", [](float x, float y) {
        // Drawn back to front: body, paws, ears, head, face.
        Color c = Clear;
        if (Ellipse(x, y, 256, 310, 230, 90) <= 1) c = FurDark;
        for (float px : {150.0f, 362.0f})
            if (Ellipse(x, y, px, 340, 80, 44) <= 1) c = Fur;
        // The head comes later and covers the lower part of the ears, from about y = 102 at their
        // middle.
        for (float ex : {160.0f, 352.0f}) {
            if (Ellipse(x, y, ex, 92, 50, 50) <= 1) c = Fur;
            if (Ellipse(x, y, ex, 92, 28, 28) <= 1) c = Pink;
        }
        if (Ellipse(x, y, 256, 200, 150, 128) <= 1) c = Fur;
        if (Ellipse(x, y, 256, 250, 70, 52) <= 1) c = Muzzle;
        if (Ellipse(x, y, 256, 228, 24, 16) <= 1) c = Ink;
        if (ClosedEye(x, y, 200, 180) || ClosedEye(x, y, 312, 180)) c = Ink;
        for (float cx : {160.0f, 352.0f})
            if (Ellipse(x, y, cx, 232, 22, 14) <= 1) c = Color{Pink.r, Pink.g, Pink.b, 0.8f};
        // A small smile under the nose.
        float r = std::hypot(x - 256, y - 250);
        // The same ring idea as the eyes, with radii from 14.5 to 21.5; the limit on y leaves only
        // the lower arc.
        if (y > 252 && std::abs(r - 18) <= 3.5f) c = Ink;
        return c;
    });
    return sprite;
}

std::shared_ptr<Sprite> Moon() {
    static auto sprite = DrawProceduralSprite(128, 128, "rest_moon", [](float x, float y) {
        // A disc of radius 56 minus one of radius 50 set to the right and higher up. The centre
        // (64, 64) is about 33 from the second disc's centre and so is cut away, leaving the
        // crescent on the left.
        bool inside = std::hypot(x - 64, y - 64) <= 56 && std::hypot(x - 92, y - 46) > 50;
        return inside ? Color::White() : Clear;
    });
    return sprite;
}

std::shared_ptr<Sprite> WeekBars() {
    static auto sprite = DrawProceduralSprite(128, 128, "week_icon", [](float x, float y) {
        // Each bar is 26 wide, and the shared lower edge at 116 makes them 46, 74 and 100 high.
        bool bar = (x >= 14 && x <= 40 && y >= 70) || (x >= 51 && x <= 77 && y >= 42) || (x >= 88 && x <= 114 && y >= 16);
        return bar && y <= 116 ? Color::White() : Clear;
    });
    return sprite;
}

std::shared_ptr<Sprite> Clock() {
    static auto sprite = DrawProceduralSprite(128, 128, "clock_icon", [](float x, float y) {
        float r = std::hypot(x - 64, y - 64);
        bool ring = std::abs(r - 50) <= 8;
        // Both hands start at the centre and are 12 thick: one points straight up, the shorter one
        // right and slightly down.
        bool hands = SegmentDistance(x, y, 64, 64, 64, 28) <= 6 || SegmentDistance(x, y, 64, 64, 90, 76) <= 6;
        return ring || hands ? Color::White() : Clear;
    });
    return sprite;
}

}  // namespace td::PlayArt
