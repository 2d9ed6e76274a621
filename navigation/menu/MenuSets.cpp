/*
 * Hard-coded lists answer each query without any changing state: the kinds come as a view of
 * static storage, the rest as fresh vectors that the caller owns.
 */
#include "navigation/menu/MenuSets.h"

#include <array>

namespace td {

std::span<const GameType> OfferedGameKinds() {
    // Static storage keeps the returned span valid after the call; a local array would leave it
    // dangling. The size is spelled out, so a tenth kind needs it raised too.
    static constexpr std::array<GameType, 9> kinds = {
        GameType::Shadows, GameType::Halves, GameType::Feed,   GameType::Houses,         GameType::ScratchPictureDrawing,
        GameType::Maze,    GameType::Memory, GameType::Popit, GameType::NumbersLearning};
    return kinds;
}

std::vector<std::string> OfferedSets(GameType type) {
    using namespace ElementSets;
    switch (type) {
        case GameType::Shadows:
        case GameType::Halves: return {Farm, Africa, Dinosaurs, Digits, Shapes};
        case GameType::Feed:
        case GameType::ScratchPictureDrawing: return {Farm, Africa, Dinosaurs};
        case GameType::Houses: return {Dinosaurs};
        case GameType::Memory: return {Farm, Africa, Dinosaurs};
        // Empty does not mean nothing to choose: the maze and pop-it choices come from
        // OfferedMazes and OfferedPopitBoards instead.
        case GameType::Maze:
        case GameType::Popit:
        case GameType::NumbersLearning: return {};
    }
    return {};
}

std::vector<std::string> OfferedPopitBoards() { return {"rect", "hexagon"}; }

std::vector<MazeChoice> OfferedMazes() {
    return {{MazeTheme::Water, MazeShape::Rect, 1, MazeLevelsPerKind},
            {MazeTheme::Water, MazeShape::Circle, 1, MazeLevelsPerKind},
            {MazeTheme::Forest, MazeShape::Rect, 1, MazeLevelsPerKind},
            {MazeTheme::Forest, MazeShape::Circle, 1, MazeLevelsPerKind}};
}

}  // namespace td
