// Checks the levels in assets/mazes as shipped: each parses, can be finished by the character's
// disc, and names only pictures that exist.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "games/maze/level/MazeLevel.h"
#include "tests/games/maze/level/MazeGeometry.h"

namespace td {
namespace {

using namespace maze_geometry;

const std::string kRepo = TD_REPO_DIR;

// A file that cannot be opened gives an empty string rather than an error, so callers notice it
// when parsing fails. Binary mode keeps the bytes as they are on disk.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The id here is the manifest's key, kept apart from the id inside the level so that a test can
// compare the two.
struct Shipped {
    std::string id;
    MazeLevel level;
};

// Every level the manifest files as data, parsed once for all tests.
const std::vector<Shipped>& ShippedLevels() {
    // The lambda runs on the first call and the result is kept for the whole process. A failed
    // expectation inside it is therefore reported under whichever test asks for the levels first.
    static const std::vector<Shipped> levels = [] {
        std::vector<Shipped> out;
        // The last argument turns exceptions off, so broken JSON comes back as a discarded value
        // and the list stays empty.
        auto manifest = nlohmann::json::parse(ReadText(kRepo + "/assets/manifest.json"), nullptr, false);
        if (manifest.is_discarded()) return out;
        for (const auto& entry : manifest["assets"]) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test: "mazes/a.json" passes, "old/mazes/a.json" does not.
            if (entry.value("type", "") != "data" || entry.value("file", "").rfind("mazes/", 0) != 0) continue;
            std::string error;
            auto level = ParseMazeLevel(ReadText(kRepo + "/assets/" + entry["file"].get<std::string>()), error);
            // A level that fails to parse is reported and left out, so the remaining levels are
            // still checked.
            EXPECT_TRUE(level) << entry["key"] << ": " << error;
            if (level) out.push_back({entry["key"].get<std::string>(), std::move(*level)});
        }
        return out;
    }();
    return levels;
}

// Grid points the character's centre may take, over the whole screen and round it, and which of
// them it reaches from the spawn by small steps.
class Reach {
public:
    // Distance between neighbouring grid points. A smaller step follows narrow corridors more
    // closely, but the number of points grows with its square.
    static constexpr float kStep = 0.1f;

    // Marks the free points first, then floods outwards from the spawn, breadth first. All the
    // work happens here; the queries below only read the result.
    explicit Reach(const MazeLevel& level) : _level(level) {
        _x0 = -9;
        _y0 = -6;
        // The extra one includes the far edge: 18 units in steps of 0.1 are 180 intervals and so
        // 181 columns, from -9 to 9. The rows number 121, from -6 to 6.
        _w = static_cast<int>(18 / kStep) + 1;
        _h = static_cast<int>(12 / kStep) + 1;
        _free.assign(static_cast<size_t>(_w * _h), false);
        _reached.assign(_free.size(), false);
        // A point is free when the disc centred on it would not overlap a wall. Shrinking the
        // character to its centre this way lets the flood treat it as a single point.
        for (int j = 0; j < _h; ++j)
            for (int i = 0; i < _w; ++i) _free[Index(i, j)] = Clearance(At(i, j), level) >= level.playerRadius;
        // Snaps the spawn to the nearest grid point. A spawn at x = -1 gives (-1 + 9) / 0.1,
        // column 80.
        const int si = static_cast<int>(std::lround((level.spawn.x - _x0) / kStep));
        const int sj = static_cast<int>(std::lround((level.spawn.y - _y0) / kStep));
        // Returning here leaves no point reached, which is how SpawnIsFree later tells that the
        // spawn was blocked or off the grid.
        if (si < 0 || sj < 0 || si >= _w || sj >= _h || !_free[Index(si, sj)]) return;
        std::deque<std::pair<int, int>> open{{si, sj}};
        // Points are marked when they are queued, not when they are taken out, so none enters the
        // queue twice and the flood must end.
        _reached[Index(si, sj)] = true;
        while (!open.empty()) {
            auto [i, j] = open.front();
            open.pop_front();
            // The moves go right, left, up and down. Leaving out diagonals keeps the flood from
            // slipping between two blocked points that touch at a corner.
            const int di[] = {1, -1, 0, 0}, dj[] = {0, 0, 1, -1};
            for (int k = 0; k < 4; ++k) {
                const int ni = i + di[k], nj = j + dj[k];
                if (ni < 0 || nj < 0 || ni >= _w || nj >= _h) {
                    // Stepping off the grid is remembered as an escape, since there is no point
                    // beyond the edge that could be marked.
                    _leftTheScreen = true;
                    continue;
                }
                if (!_free[Index(ni, nj)] || _reached[Index(ni, nj)]) continue;
                _reached[Index(ni, nj)] = true;
                open.emplace_back(ni, nj);
            }
        }
    }

    bool SpawnIsFree() const {
        // A successful start marks at least the spawn itself, so any reached point at all means
        // that the spawn was free.
        return std::any_of(_reached.begin(), _reached.end(), [](bool b) { return b; });
    }
    // Some reached centre lies within `radius` of p.
    bool Touches(Vec2 p, float radius) const {
        for (int j = 0; j < _h; ++j)
            for (int i = 0; i < _w; ++i)
                if (_reached[Index(i, j)] && (At(i, j) - p).Length() <= radius) return true;
        return false;
    }
    // A reached centre outside the maze: the walls have a gap.
    bool Escapes() const {
        if (_leftTheScreen) return true;
        for (int j = 0; j < _h; ++j)
            for (int i = 0; i < _w; ++i)
                if (_reached[Index(i, j)] && !_level.Contains(At(i, j))) return true;
        return false;
    }

private:
    // Row by row: column 80 of row 60 is 60 * 181 + 80 = 10940.
    size_t Index(int i, int j) const { return static_cast<size_t>(j * _w + i); }
    Vec2 At(int i, int j) const { return {_x0 + i * kStep, _y0 + j * kStep}; }

    // Held by reference, so the level must outlive this object.
    const MazeLevel& _level;
    float _x0 = 0, _y0 = 0;
    int _w = 0, _h = 0;
    std::vector<bool> _free, _reached;
    bool _leftTheScreen = false;
};

TEST(ShippedMazesTest, TenLevelsOfEachThemeAndShapeAreFiledUnderTheirIds) {
    std::set<std::string> ids;
    for (const auto& shipped : ShippedLevels()) {
        SCOPED_TRACE(shipped.id);
        // The key in the manifest and the id written inside the file must agree.
        EXPECT_EQ(shipped.level.id, shipped.id);
        ids.insert(shipped.id);
    }
    for (const char* theme : {"Water", "Forest"})
        for (const char* shape : {"Rect", "Circle"})
            for (int n = 1; n <= 10; ++n) {
                const std::string id = fmt::format("MazeLevel - {} {} {}", theme, shape, n);
                EXPECT_TRUE(ids.contains(id)) << id << ": run tools/maze/generate.py and tools/assets/make_manifest.py";
                std::string error;
                // Opens the file by the name derived from its id instead of the path in the
                // manifest, so the naming rule is checked too. The loops cover 2 themes, 2 shapes
                // and 10 numbers, 40 levels in all.
                auto level = ParseMazeLevel(ReadText(kRepo + "/assets/mazes/" + MazeLevelFileName(id)), error);
                ASSERT_TRUE(level) << id << ": " << error;
                EXPECT_EQ(level->theme == MazeTheme::Forest ? "Forest" : "Water", std::string(theme));
                EXPECT_EQ(level->shape == MazeShape::Circle ? "Circle" : "Rect", std::string(shape));
                EXPECT_EQ(level->n, n);
            }
}

TEST(ShippedMazesTest, TheSolutionRunsFromTheSpawnIntoTheFinishClearOfEveryWall) {
    ASSERT_FALSE(ShippedLevels().empty());
    for (const auto& [id, level] : ShippedLevels()) {
        SCOPED_TRACE(id);
        EXPECT_LE(level.bounds.w, 12.0f + 0.2f);
        EXPECT_LE(level.bounds.h, 9.0f + 0.2f);
        ASSERT_GE(level.solution.size(), 2u);
        EXPECT_EQ(level.solution.front(), level.spawn);
        EXPECT_LE((level.solution.back() - level.finishCenter).Length(), level.finishRadius);
        // A distance above the sum of both radii means that the character's disc does not touch
        // the finish at the start, so a maze cannot be over before it begins.
        EXPECT_GT((level.spawn - level.finishCenter).Length(), level.finishRadius + level.playerRadius)
            << "the child starts outside the finish";
        // Ends up as the smallest distance between any segment of the solution and any wall. One
        // tight spot is enough to fail the level.
        float worst = 1e9f;
        for (size_t i = 0; i + 1 < level.solution.size(); ++i) {
            const Vec2 a = level.solution[i], b = level.solution[i + 1];
            EXPECT_TRUE(level.Contains(a)) << "point " << i;
            for (const auto& wall : level.walls) worst = std::min(worst, SegmentToWall(a, b, wall));
        }
        // The loop checks the start of each segment, which leaves the last point to be checked
        // here.
        EXPECT_TRUE(level.Contains(level.solution.back()));
        EXPECT_GE(worst, level.playerRadius) << "the character's disc would rub a wall";
    }
}

TEST(ShippedMazesTest, TheCharactersDiscReachesTheFinishAndEveryBubbleButNeverLeavesTheMaze) {
    for (const auto& [id, level] : ShippedLevels()) {
        SCOPED_TRACE(id);
        Reach reach(level);
        // Fatal, because with a blocked spawn nothing is reached and the escape check below would
        // pass without having tested anything.
        ASSERT_TRUE(reach.SpawnIsFree());
        EXPECT_FALSE(reach.Escapes());
        // The centre itself must come within the finish radius. For the bubbles it is enough that
        // the two discs touch, hence the sum of radii there.
        EXPECT_TRUE(reach.Touches(level.finishCenter, level.finishRadius));
        for (size_t i = 0; i < level.bubbles.size(); ++i)
            EXPECT_TRUE(reach.Touches(level.bubbles[i].position, level.bubbles[i].radius + level.playerRadius))
                << "bubble " << i;
    }
}

TEST(ShippedMazesTest, BubblesSitInTheCorridorsSomeOnThePathSomeOffIt) {
    for (const auto& [id, level] : ShippedLevels()) {
        SCOPED_TRACE(id);
        int on = 0, off = 0;
        for (size_t i = 0; i < level.bubbles.size(); ++i) {
            const auto& bubble = level.bubbles[i];
            EXPECT_GE(Clearance(bubble.position, level), bubble.radius) << "bubble " << i << " overlaps a wall";
            // Becomes the distance from the bubble's centre to the nearest segment of the
            // solution.
            float fromPath = 1e9f;
            for (size_t k = 0; k + 1 < level.solution.size(); ++k)
                fromPath = std::min(fromPath, PointToSegment(bubble.position, level.solution[k], level.solution[k + 1]));
            if (bubble.onPath) {
                ++on;
                // The flag is checked against the geometry: a bubble on the path has its centre on
                // the solution line, with 0.01 left for rounding.
                EXPECT_LE(fromPath, 0.01f) << "bubble " << i;
            } else {
                ++off;
                // Further away than both radii together, so a character following the solution
                // exactly passes without touching it.
                EXPECT_GT(fromPath, bubble.radius + level.playerRadius) << "bubble " << i << " is popped on the way";
            }
        }
        EXPECT_TRUE(on >= 3 && on <= 6) << on;
        EXPECT_TRUE(off >= 2 && off <= 6) << off;
    }
}

TEST(ShippedMazesTest, EveryPictureNamedExistsAndTheThemesLookDifferent) {
    auto index = nlohmann::json::parse(ReadText(kRepo + "/assets/pictures/index.json"), nullptr, false);
    ASSERT_FALSE(index.is_discarded());
    std::set<std::string> pictures;
    for (const auto& picture : index["pictures"]) pictures.insert(picture["key"].get<std::string>());

    // Pictures and colours are gathered over all levels of a theme, since the comparison at the
    // end is between whole themes and not between single levels.
    std::map<MazeTheme, std::set<std::string>> decorationsOf, coloursOf;
    for (const auto& [id, level] : ShippedLevels()) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(pictures.contains(level.chest.closedPicture) && pictures.contains(level.chest.openedPicture));
        EXPECT_GT(level.chest.sparks.count, 0);
        EXPECT_FALSE(level.decorations.empty());
        for (const auto& decoration : level.decorations) {
            EXPECT_TRUE(pictures.contains(decoration.picture)) << decoration.picture;
            // Only the decoration's centre is tested here, not its full extent.
            EXPECT_FALSE(level.Contains(decoration.position)) << decoration.picture << " covers the maze";
            decorationsOf[level.theme].insert(decoration.picture);
        }
        EXPECT_GE(level.backgroundColors.size(), 3u);
        // Turned into text so that the colour can be kept in a set. Alpha is left out, so two
        // colours that differ only in alpha count as the same.
        for (const auto& c : level.backgroundColors) coloursOf[level.theme].insert(fmt::format("{} {} {}", c.r, c.g, c.b));
    }
    for (const auto& picture : decorationsOf[MazeTheme::Water])
        EXPECT_FALSE(decorationsOf[MazeTheme::Forest].contains(picture)) << picture << " is in both themes";
    for (const auto& colour : coloursOf[MazeTheme::Water]) EXPECT_FALSE(coloursOf[MazeTheme::Forest].contains(colour));
}

TEST(ShippedMazesTest, TheGeneratorReproducesTheShippedFiles) {
    // Tries a trivial Python program first, so that a machine without the interpreter skips the
    // test instead of reporting the levels as out of date.
    if (std::system("python3 -c pass > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3 here";
    EXPECT_EQ(std::system(("python3 " + kRepo + "/tools/maze/generate.py --check").c_str()), 0)
        << "run tools/maze/generate.py";
}

}  // namespace
}  // namespace td
