#pragma once
// The pop-it screen's pictures, drawn by code: white shapes for tinting, made once.
#include <memory>

#include "engine/scene/Graphics.h"

namespace td::PopItArt {

// Two arrows chasing each other round: the board turns over.
std::shared_ptr<Sprite> TurnOverIcon();
// The tilt pad: a soft round well with a small arrow at each edge.
std::shared_ptr<Sprite> TiltPad();
// The knob riding in the pad, with a highlight so it reads as a ball.
std::shared_ptr<Sprite> TiltKnob();

}  // namespace td::PopItArt
