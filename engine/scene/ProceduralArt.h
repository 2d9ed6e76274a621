#pragma once
// Pictures drawn by code (cards, icons, gradients), supersampled for soft edges.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/scene/Graphics.h"

namespace td {

// shade(x, y) in texel units from the top left; samples × samples values are averaged per texel.
std::shared_ptr<Sprite> DrawProceduralSprite(int width, int height, std::string name,
                                             const std::function<Color(float, float)>& shade, int samples = 4,
                                             float pixelsPerUnit = 100);

// Top colour to bottom colour, opaque; stretch it over any rectangle.
std::shared_ptr<Sprite> VerticalGradientSprite(Color top, Color bottom, std::string name);

// Signed distances for shading: from a point to a segment, and to a rounded box (negative inside).
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by);
float RoundedBoxDistance(float px, float py, float cx, float cy, float halfWidth, float halfHeight, float radius);

// White shapes for tinting, shared by every screen so buttons look alike.
std::shared_ptr<Sprite> RoundedCardSprite();  // soft-cornered square; stretches to any card
std::shared_ptr<Sprite> HomeIconSprite();     // a little house: the way back to the menu
std::shared_ptr<Sprite> DiscSprite();
std::shared_ptr<Sprite> StarSprite();         // five points

}  // namespace td
