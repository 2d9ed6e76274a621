#pragma once
// The maze screen's own drawings, made in code so they need no files and never wait for a load.
// All are white or neutral where they are meant to be tinted.
#include <memory>

#include "engine/core/Color.h"
#include "engine/scene/Graphics.h"

namespace td::MazeArt {

// A plain white square; tinted and stretched it draws walls and bars.
std::shared_ptr<Sprite> White();
// A white disc with a soft edge (wall joints, the counter's badge).
std::shared_ptr<Sprite> Disc();
// A vertical blend, top to bottom, to be stretched over the view.
std::shared_ptr<Sprite> VerticalGradient(Color top, Color bottom);
// A woven basket, seen from the front: wider at the rim.
std::shared_ptr<Sprite> Basket();
// A white tick for the results popup's close button.
std::shared_ptr<Sprite> Tick();
// A white card with rounded corners.
std::shared_ptr<Sprite> RoundedCard();

Color Lighter(Color c, float amount);
Color Darker(Color c, float amount);

}  // namespace td::MazeArt
