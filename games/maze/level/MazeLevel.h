#pragma once
// A maze level as written by tools/maze/generate.py into assets/mazes/: walls, spawn, finish,
// bubbles, decorations, the chest and the background colours, in world units (y up, origin at
// the maze's centre). The maze fits in 12 x 9 units, so a camera of size 5 shows it whole.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
// Only the two enums: the round's own names for theme and shape.
#include "games/maze/MazeTypes.h"

namespace td {

// A wall is a box of `thickness` around the line from-to; its ends are not extended.
struct MazeWall {
    Vec2 from;
    Vec2 to;
    float thickness = 0.15f;
};

struct MazeBubble {
    Vec2 position;
    float radius = 0.35f;
    bool onPath = false;  // on the solution path, or in a side branch
};

struct MazeDecoration {
    std::string picture;  // a sprite key
    Vec2 position;
    float scale = 1;      // times the picture's own size
    float rotation = 0;   // degrees, counter-clockwise
    int sortingOrder = 0;
};

struct MazeSparks {
    int count = 0;
    Color color;
};

struct MazeChestInfo {
    Vec2 position;
    float scale = 1;
    std::string closedPicture = "chest_closed";
    std::string openedPicture = "chest_open";
    MazeSparks sparks;
};

struct MazeLevel {
    static constexpr int kFormat = 1;
    static constexpr size_t kMaxWalls = 5000;
    static constexpr size_t kMaxBubbles = 500;
    static constexpr size_t kMaxDecorations = 500;
    static constexpr size_t kMaxSolutionPoints = 10000;
    static constexpr size_t kMaxBackgroundColors = 16;
    static constexpr float kMaxCoordinate = 100;  // anything beyond is no level of ours

    std::string id;     // "MazeLevel - Water Rect 3", also its key in the manifest
    MazeTheme theme = MazeTheme::Water;  // "Water" or "Forest" in the file
    MazeShape shape = MazeShape::Rect;
    int n = 1;          // 1 is the easiest

    Rect bounds;        // the outer faces of the outer walls; x, y is the lower-left corner
    float radius = 0;   // Circle: the outer faces' radius; 0 for Rect
    float playerRadius = 0.4f;
    Vec2 spawn;
    Vec2 finishCenter;
    float finishRadius = 0.6f;

    std::vector<MazeWall> walls;
    Color wallColor;
    std::vector<MazeBubble> bubbles;
    std::vector<MazeDecoration> decorations;
    MazeChestInfo chest;
    std::vector<Color> backgroundColors;  // at least one; one is picked per load
    std::vector<Vec2> solution;           // spawn to finish through the corridors' middles

    // Inside the outline: the bounds for Rect, the disc of `radius` for Circle.
    bool Contains(Vec2 p) const;
};

// Never throws and never crashes on any bytes; nullopt with `error` saying what is wrong.
std::optional<MazeLevel> ParseMazeLevel(std::string_view bytes, std::string& error);
// The same format back; ParseMazeLevel(WriteMazeLevel(l)) gives l again (up to float printing).
std::string WriteMazeLevel(const MazeLevel& level);

// The file name of a level id: spaces become underscores, then ".json".
std::string MazeLevelFileName(std::string_view id);

}  // namespace td
