/*
 * Defines the enums that identify a game kind, a round's title and the visible half of an element.
 * Their explicit numbers double as indexes into the name tables behind ToString, so they must stay
 * contiguous from 0.
 */
#pragma once
// Game kinds, round titles and the half side of Halves rounds, with their names as reported.
#include <cstdint>
#include <string_view>

namespace td {

enum class GameType : std::int32_t {
    Shadows = 0,
    Halves = 1,
    Feed = 2,
    Houses = 3,
    ScratchPictureDrawing = 4,
    Maze = 5,
    Memory = 6,
    Popit = 7,
    NumbersLearning = 8,
};

// Finer than GameType: one kind can have several titles, as Maze has 7 to 10. Inserting a value in
// the middle shifts the later names unless the table changes with it.
enum class RoundTitle : std::int32_t {
    ShadowsSets = 0,
    ShadowsDigits = 1,
    ShadowsShapes = 2,
    Halves = 3,
    Feed = 4,
    Houses = 5,
    ScratchPictureDrawing = 6,
    MazeForestCircle = 7,
    MazeForestRect = 8,
    MazeUnderwaterCircle = 9,
    MazeUnderwaterRect = 10,
    Memory4 = 11,
    Memory6 = 12,
    Memory8 = 13,
    Memory10 = 14,
    Memory12 = 15,
    Memory16 = 16,
    Memory20 = 17,
    PopitRect = 18,
    PopitHexagon = 19,
    NumbersLearningBoxes = 20,
};

enum class HalfElementActiveSide : std::int32_t { Left = 0, Right = 1 };

std::string_view ToString(GameType type);
std::string_view ToString(RoundTitle title);
std::string_view ToString(HalfElementActiveSide side);

namespace HalfElementActiveSideExtensions {
// Its own inverse: Left gives Right, and applying it again gives Left.
constexpr HalfElementActiveSide GetOther(HalfElementActiveSide side) {
    return side == HalfElementActiveSide::Left ? HalfElementActiveSide::Right : HalfElementActiveSide::Left;
}
}  // namespace HalfElementActiveSideExtensions

}  // namespace td
