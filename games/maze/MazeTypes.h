#pragma once
// The maze's theme and shape; their names are part of the level addresses.
#include <cstdint>
#include <string_view>

namespace td {

enum class MazeTheme : std::int32_t {
    None = 0,  // no maze running yet
    Water = 1,
    Forest = 2,
};

enum class MazeShape : std::int32_t {
    Rect = 1,
    Circle = 2,
};

std::string_view ToString(MazeTheme theme);
std::string_view ToString(MazeShape shape);

constexpr bool IsPlayable(MazeTheme theme) { return theme == MazeTheme::Water || theme == MazeTheme::Forest; }
constexpr bool IsValid(MazeShape shape) { return shape == MazeShape::Rect || shape == MazeShape::Circle; }

}  // namespace td
