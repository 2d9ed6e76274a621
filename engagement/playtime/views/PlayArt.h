#pragma once
// The play controls' own drawings: the rest screen's sleepy bear and moon, the icons of the week
// chart's button and of the daily limit's row.
#include <memory>

#include "engine/scene/Graphics.h"

namespace td::PlayArt {

std::shared_ptr<Sprite> SleepyBear();  // 512 × 400, in its own colours
std::shared_ptr<Sprite> Moon();        // a crescent, white for tinting
std::shared_ptr<Sprite> WeekBars();    // three rising bars, white for tinting
std::shared_ptr<Sprite> Clock();       // a clock face with two hands, white for tinting

}  // namespace td::PlayArt
