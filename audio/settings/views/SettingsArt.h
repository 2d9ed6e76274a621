#pragma once
// The settings' own drawings, white for tinting (the slash keeps its own dark edge).
#include <memory>

#include "engine/scene/Graphics.h"

namespace td::SettingsArt {

std::shared_ptr<Sprite> MusicNote();    // two beamed notes
std::shared_ptr<Sprite> Speaker();      // a speaker with two sound waves
std::shared_ptr<Sprite> SpeechBubble(); // a bubble with three dots: the voice that talks
std::shared_ptr<Sprite> Gear();
std::shared_ptr<Sprite> Check();
std::shared_ptr<Sprite> OffSlash();     // laid over an icon whose sound is off

}  // namespace td::SettingsArt
