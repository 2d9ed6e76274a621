#include "navigation/menu/MenuSets.h"

#include <array>

namespace td {

std::span<const GameType> OfferedGameKinds() {
    static constexpr std::array<GameType, 5> kinds = {GameType::Shadows, GameType::Halves, GameType::Feed,
                                                      GameType::Houses, GameType::ScratchPictureDrawing};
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
        case GameType::Maze:
        case GameType::Memory:
        case GameType::Popit:
        case GameType::NumbersLearning: return {};
    }
    return {};
}

}  // namespace td
