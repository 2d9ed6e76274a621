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

}  // namespace td
