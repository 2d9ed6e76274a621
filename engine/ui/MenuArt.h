#pragma once
// The menu's own drawings, made in code so they need no files and never wait for a load.
#include <memory>

#include "engine/core/Color.h"
#include "engine/scene/Graphics.h"

namespace td::MenuArt {

// White, alpha-rounded corners; stretched behind a picture it reads as a soft card.
std::shared_ptr<Sprite> RoundedCard();
// A white arrow pointing left, for tinting.
std::shared_ptr<Sprite> BackArrow();
// A vertical blend from top to bottom, meant to be stretched over the screen.
std::shared_ptr<Sprite> VerticalGradient(Color top, Color bottom);
// A little square-grid maze, white for tinting: an outer frame with a way in and a way out.
std::shared_ptr<Sprite> SquareMazeIcon();
// A little round maze, white for tinting: rings with gaps, joined by a few spokes.
std::shared_ptr<Sprite> RoundMazeIcon();
// A grey scratch cover with a few scratched-off (transparent) strokes.
std::shared_ptr<Sprite> ScratchCover();

// A memory board's size at a glance: `cards` little card backs in `rows` rows, coloured.
std::shared_ptr<Sprite> CardGridIcon(int cards, int rows);
// A pop-it toy seen from above: rainbow rows of bubbles in a square or a hexagon.
std::shared_ptr<Sprite> PopitIcon(bool hexagon);

}  // namespace td::MenuArt
