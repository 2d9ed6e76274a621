#pragma once
// The rest screen's own drawings: a sleepy bear curled over its paws, a crescent moon.
#include <memory>

#include "engine/scene/Graphics.h"

namespace td::RestArt {

std::shared_ptr<Sprite> SleepyBear();  // 512 × 400, in its own colours
std::shared_ptr<Sprite> Moon();        // a crescent, white for tinting

}  // namespace td::RestArt
