#pragma once
// Which game kinds the menu offers and which element sets each kind offers: the one table of it.
#include <span>
#include <string>
#include <vector>

#include "content/ElementSets.h"
#include "core/GameTypes.h"
#include "games/maze/MazeTypes.h"

namespace td {

// The kinds with a button on the top-level screen, in button order. The other full-screen
// mini-games join here when they arrive.
std::span<const GameType> OfferedGameKinds();

// The sets a kind's screen offers, in button order; empty for a kind without a set screen.
// Feed and Scratch leave out digits and shapes: they eat nothing, and a plain white picture is a dull
// reveal; so does Memory, whose white cards would hide white pictures. Only the dinosaurs have houses.
std::vector<std::string> OfferedSets(GameType type);

// The pop-it boards, in button order.
std::vector<std::string> OfferedPopitBoards();

// One maze button: a theme and shape over a range of level numbers (both ends included).
struct MazeChoice {
    MazeTheme theme = MazeTheme::Water;
    MazeShape shape = MazeShape::Rect;
    int fromNum = 1;
    int toNum = 1;
};

// Level numbers 1..MazeLevelsPerKind exist for every theme and shape.
inline constexpr int MazeLevelsPerKind = 10;

// The mazes the maze screen offers, in button order: every theme with every shape.
std::vector<MazeChoice> OfferedMazes();

}  // namespace td
