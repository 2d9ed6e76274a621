// Maze level files: any bytes give a level that keeps every limit the game relies on and writes
// back to a level again, or nothing with a reason.
#include <cmath>

#include "fuzz/FuzzSupport.h"
#include "games/maze/level/MazeLevel.h"

namespace {

// True when neither coordinate is NaN or infinite; used for wall ends and solution points.
bool Finite(td::Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    td::fuzz::Setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace td;
    // Starts non-empty, so an accepted level passes the check below only if the parser cleared the
    // reason.
    std::string error = "stale";
    const std::optional<MazeLevel> level = ParseMazeLevel(fuzz::Text(data, size), error);
    if (!level) {
        TD_FUZZ_CHECK(!error.empty(), "a refused level says why");
        return 0;
    }
    TD_FUZZ_CHECK(error.empty(), "an accepted level has no reason");
    TD_FUZZ_CHECK(!level->walls.empty() && level->walls.size() <= MazeLevel::kMaxWalls, "walls within limits");
    TD_FUZZ_CHECK(level->bubbles.size() <= MazeLevel::kMaxBubbles, "bubbles within limits");
    TD_FUZZ_CHECK(level->decorations.size() <= MazeLevel::kMaxDecorations, "decorations within limits");
    // Two points are the least that can make a path, one for each end.
    TD_FUZZ_CHECK(level->solution.size() >= 2 && level->solution.size() <= MazeLevel::kMaxSolutionPoints,
                  "a solution path from spawn to finish");
    TD_FUZZ_CHECK(!level->backgroundColors.empty() && level->backgroundColors.size() <= MazeLevel::kMaxBackgroundColors,
                  "at least one background colour");
    // A NaN width or height fails these comparisons too.
    TD_FUZZ_CHECK(level->bounds.w > 0 && level->bounds.h > 0, "the bounds have an area");
    TD_FUZZ_CHECK(level->Contains(level->spawn) && level->Contains(level->finishCenter), "spawn and finish inside");
    for (const MazeWall& wall : level->walls) {
        TD_FUZZ_CHECK(Finite(wall.from) && Finite(wall.to) && wall.thickness > 0, "walls are physics boxes");
        // Both ends may be finite and still coincide, which would leave the wall without a length
        // or a direction.
        TD_FUZZ_CHECK((wall.to - wall.from).Length() > 0, "a wall is no point");
    }
    for (const Vec2& p : level->solution) TD_FUZZ_CHECK(Finite(p), "solution points are numbers");

    std::string againError;
    // The round trip feeds the writer's output to the same parser, so the writer must not produce
    // anything the parser refuses, even for levels that came from odd input.
    const std::optional<MazeLevel> again = ParseMazeLevel(WriteMazeLevel(*level), againError);
    // This has to come before the comparison below, which dereferences the second level; a failed
    // check never returns.
    TD_FUZZ_CHECK(again.has_value(), "a level writes back to a level");
    // Compares the wall and solution counts and the id, not the coordinates, so a number that
    // changes slightly when written as text does not count as a failure.
    TD_FUZZ_CHECK(again->walls.size() == level->walls.size() && again->solution.size() == level->solution.size() &&
                      again->id == level->id,
                  "a level writes back the same");
    return 0;
}
