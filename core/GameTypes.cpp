/*
 * Maps enum values to their reported names by using the numeric value as an index into a constant
 * table. The tables must therefore follow the enumerator order in the header.
 */
#include "core/GameTypes.h"

#include <array>

namespace td {

namespace {
template <size_t N, class E>
std::string_view Lookup(const std::array<std::string_view, N>& names, E value) {
    // A negative value wraps to a huge size_t, so the one upper bound check catches both ends: -1
    // gives "?".
    auto index = static_cast<size_t>(value);
    return index < N ? names[index] : std::string_view("?");
}
}  // namespace

std::string_view ToString(GameType type) {
    static constexpr std::array<std::string_view, 9> names = {
        "Shadows", "Halves", "Feed", "Houses", "ScratchPictureDrawing", "Maze", "Memory", "Popit", "NumbersLearning"};
    return Lookup(names, type);
}

std::string_view ToString(RoundTitle title) {
    // Memory4 is 11, so it reads names[11]. A missing name at the end would still build and give
    // an empty view.
    static constexpr std::array<std::string_view, 21> names = {
        "ShadowsSets",      "ShadowsDigits",        "ShadowsShapes",        "Halves",
        "Feed",             "Houses",               "ScratchPictureDrawing", "MazeForestCircle",
        "MazeForestRect",   "MazeUnderwaterCircle", "MazeUnderwaterRect",   "Memory4",
        "Memory6",          "Memory8",              "Memory10",             "Memory12",
        "Memory16",         "Memory20",             "PopitRect",            "PopitHexagon",
        "NumbersLearningBoxes"};
    return Lookup(names, title);
}

std::string_view ToString(HalfElementActiveSide side) {
    // Anything other than Left is named "Right".
    return side == HalfElementActiveSide::Left ? "Left" : "Right";
}

}  // namespace td
