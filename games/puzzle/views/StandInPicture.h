#pragma once
// A picture that did not load (a missing or corrupt file) is drawn as a neutral card, so its piece
// can still be seen, dragged and placed and the round can be finished.
#include <memory>

#include "engine/core/Color.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Node.h"

namespace td {

inline constexpr Color StandInColor{0.8f, 0.76f, 0.92f, 1};

std::shared_ptr<Sprite> StandInPicture();
// Every sprite renderer and image under root that has no picture gets the card; returns how many.
int FillMissingPictures(Node& root);

}  // namespace td
