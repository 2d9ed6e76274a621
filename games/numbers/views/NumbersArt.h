#pragma once
// The counting game's drawings, made in code so the screen never waits for a file: the sky, the
// wooden shelves, the parachute, a stand-in box (the box picture of the catalogue replaces it once
// loaded) and the stars of the burst. Each is drawn once and shared.
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/scene/Graphics.h"

namespace td::NumbersArt {

// Draw order of the world sprites; UI always lies above.
namespace Layer {
inline constexpr int Sky = -100;
inline constexpr int Sun = -95;
inline constexpr int Clouds = -90;
inline constexpr int Hills = -80;
inline constexpr int Shelves = -10;
inline constexpr int Strings = 4;
inline constexpr int Canopy = 5;
inline constexpr int Box = 10;
inline constexpr int Picture = 11;
inline constexpr int Burst = 20;
}  // namespace Layer

// Opaque top-to-bottom sky; stretched over the whole view.
std::shared_ptr<Sprite> Sky();
// A soft white cloud, about twice as wide as high.
std::shared_ptr<Sprite> Cloud();
// Rolling green hills; their crest is along the top edge.
std::shared_ptr<Sprite> Hills();
// A wooden plank seen from the front, with a lit top edge; stretched along a row of places.
std::shared_ptr<Sprite> Plank();
// A bracket under a plank, its flat side up.
std::shared_ptr<Sprite> Bracket();
// The striped canopy; its pivot is the middle of its lower edge.
std::shared_ptr<Sprite> Canopy();
// Four lines from the canopy's rim down to the box; pivot at the middle of the lower edge.
std::shared_ptr<Sprite> Strings();
// A closed cardboard box, shown until (or instead of) the catalogue's box picture.
std::shared_ptr<Sprite> StandInBox();
// Stars of a few colours for the burst of an opened box.
const std::vector<std::shared_ptr<Sprite>>& BurstStars();

Color Lighter(Color c, float amount);
Color Darker(Color c, float amount);

}  // namespace td::NumbersArt
