/*
 * Maps theme and shape values to fixed names through switches without a default, so a number
 * outside the enum comes out as "?".
 */
#include "games/maze/MazeTypes.h"

namespace td {

std::string_view ToString(MazeTheme theme) {
    switch (theme) {
        case MazeTheme::None: return "None";
        case MazeTheme::Water: return "Water";
        case MazeTheme::Forest: return "Forest";
    }
    return "?";
}

std::string_view ToString(MazeShape shape) {
    switch (shape) {
        case MazeShape::Rect: return "Rect";
        case MazeShape::Circle: return "Circle";
    }
    return "?";
}

}  // namespace td
