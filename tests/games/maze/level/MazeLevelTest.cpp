/*
 * Checks that a maze level survives the trip to JSON text and back, and that damaged text is
 * refused with a reason. The tests that need a level begin with the same small valid one, so a
 * failure points at the single thing a test changed. Refusals are produced by editing the parsed
 * JSON of that level, or its text, and giving the result to ParseMazeLevel, which returns nothing
 * and fills the error string. Geometry and file naming are tested directly, without JSON.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "games/maze/level/MazeLevel.h"

namespace td {
namespace {

using nlohmann::json;

// A small but complete level: a 2 x 1 box with its exit at the right.
MazeLevel SmallLevel() {
    MazeLevel level;
    level.id = "MazeLevel - Forest Rect 1";
    level.theme = MazeTheme::Forest;
    level.shape = MazeShape::Rect;
    level.n = 1;
    // The walls' centre lines run from -2 to 2 and from -1 to 1. The bounds reach 0.1 further on
    // each side, which covers the walls' half thickness of 0.075.
    level.bounds = {-2.1f, -1.1f, 4.2f, 2.2f};
    level.spawn = {-1, 0};
    level.finishCenter = {1, 0};
    level.walls = {{{-2, -1}, {2, -1}, 0.15f}, {{-2, 1}, {2, 1}, 0.15f}, {{-2, -1}, {-2, 1}, 0.15f},
                   {{2, -1}, {2, 1}, 0.15f}};
    // The parsed colour is dereferenced without a check, so each colour literal in this function
    // must be one that ParseHtmlColor accepts.
    level.wallColor = *ParseHtmlColor("#7A5230");
    level.bubbles = {{{0, 0}, 0.35f, true}};
    // Rotation -10 and sorting order -2 differ on purpose: the round trip compares both, so
    // swapping the two fields in the reader or writer would show.
    level.decorations = {{"food_4", {-3.5f, 2}, 0.3f, -10, -2}};
    level.chest.position = {1, 0};
    level.chest.sparks = {30, *ParseHtmlColor("#FFD23F")};
    level.backgroundColors = {*ParseHtmlColor("#DDF1C9"), *ParseHtmlColor("#CDE8B4")};
    level.solution = {{-1, 0}, {1, 0}};
    return level;
}

TEST(MazeLevelTest, WhatIsWrittenReadsBackTheSame) {
    const MazeLevel level = SmallLevel();
    std::string error;
    auto back = ParseMazeLevel(WriteMazeLevel(level), error);
    // Fatal, because the lines below dereference the result. The size checks before indexing are
    // fatal for the same reason.
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->id, level.id);
    EXPECT_EQ(back->theme, MazeTheme::Forest);
    EXPECT_EQ(back->shape, MazeShape::Rect);
    EXPECT_EQ(back->bounds, level.bounds);
    EXPECT_EQ(back->spawn, level.spawn);
    ASSERT_EQ(back->walls.size(), 4u);
    EXPECT_EQ(back->walls[3].from, (Vec2{2, -1}));
    EXPECT_FLOAT_EQ(back->walls[3].thickness, 0.15f);
    ASSERT_EQ(back->bubbles.size(), 1u);
    EXPECT_TRUE(back->bubbles[0].onPath);
    ASSERT_EQ(back->decorations.size(), 1u);
    EXPECT_EQ(back->decorations[0].picture, "food_4");
    EXPECT_EQ(back->decorations[0].sortingOrder, -2);
    EXPECT_FLOAT_EQ(back->decorations[0].rotation, -10);
    // SmallLevel never sets this picture, so the check covers the default value of the chest as
    // well as its trip through the text.
    EXPECT_EQ(back->chest.closedPicture, "chest_closed");
    EXPECT_EQ(back->chest.sparks.count, 30);
    EXPECT_EQ(back->backgroundColors, level.backgroundColors);
    EXPECT_EQ(back->wallColor, level.wallColor);
    EXPECT_EQ(back->solution, level.solution);
    // Writing the copy again and comparing the texts also covers written fields that have no check
    // of their own above, such as the decoration's position.
    EXPECT_EQ(WriteMazeLevel(*back), WriteMazeLevel(level));
}

TEST(MazeLevelTest, ACircleContainsOnlyItsDisc) {
    MazeLevel level = SmallLevel();
    level.shape = MazeShape::Circle;
    level.bounds = {-2, -2, 4, 4};
    level.radius = 2;
    // The point lies about 1.98 from the centre, just within the radius of 2. At 1.5, 1.5 the
    // distance is about 2.12, outside the disc though still inside the square bounds.
    EXPECT_TRUE(level.Contains({1.4f, 1.4f}));
    EXPECT_FALSE(level.Contains({1.5f, 1.5f})) << "inside the bounds, outside the disc";
    // The radius stays at 2, yet the same point now counts as inside, so a rectangle must go by
    // its bounds alone.
    level.shape = MazeShape::Rect;
    EXPECT_TRUE(level.Contains({1.5f, 1.5f}));
    EXPECT_FALSE(level.Contains({2.1f, 0}));
}

TEST(MazeLevelTest, RefusesEveryBrokenLevelWithAReason) {
    const json good = json::parse(WriteMazeLevel(SmallLevel()));
    // Each edit works on its own copy of the good level, so one case cannot leak into the next and
    // each text has a single fault.
    auto edited = [&](std::function<void(json&)> edit) {
        json copy = good;
        edit(copy);
        return copy.dump();
    };
    // JSON has no word for NaN or infinity, so they go in as text.
    auto withNumber = [&](const char* field, const char* number) {
        // The field first gets a marker number, whose five characters are then swapped for the raw
        // text. The first match is replaced, so 12345 must not occur earlier in the level's text.
        std::string text = edited([&](json& j) { j[field] = 12345; });
        return text.replace(text.find("12345"), 5, number);
    };
    auto manyWalls = [](json& j) {
        // The level already has 4 walls, so adding 5001 gives the 5005 that the expected message
        // names.
        for (int i = 0; i < 5001; ++i) j["walls"].push_back(j["walls"][0]);
    };
    auto manyBubbles = [](json& j) {
        // One bubble plus 500 copies makes 501, the number in the expected message.
        for (int i = 0; i < 500; ++i) j["bubbles"].push_back(j["bubbles"][0]);
    };
    struct Case {
        const char* name;
        // The whole input is held as text rather than as a JSON value, since several cases are not
        // JSON at all.
        std::string text;
        // A fragment that must occur somewhere in the message. The rest of the wording may change
        // without touching the table.
        const char* error;
    };
    const std::string goodText = good.dump();
    // Neighbouring cases separate the layers of checking. 1e999 overflows a double and already
    // fails as JSON, while 1e38 parses and must be stopped by the range check. For n, the huge
    // value is the largest unsigned 64-bit number, which would turn negative if it were narrowed
    // to a signed type before the check. The deep nesting case has 100000 brackets, enough to
    // threaten the stack of a parser that recurses for each one.
    const Case cases[] = {
        {"empty", "", "not valid JSON"},
        {"not JSON", "maze!", "not valid JSON"},
        {"truncated", goodText.substr(0, goodText.size() / 2), "not valid JSON"},
        {"a list", "[1, 2]", "not an object"},
        {"NaN", withNumber("radius", "NaN"), "not valid JSON"},
        {"infinite", withNumber("playerRadius", "1e999"), "not valid JSON"},
        {"huge", withNumber("playerRadius", "1e38"), "playerRadius: not a number from"},
        {"no format", edited([](json& j) { j.erase("format"); }), "no \"format\""},
        {"later format", edited([](json& j) { j["format"] = 2; }), "format: 2 is not one"},
        {"no id", edited([](json& j) { j.erase("id"); }), "no \"id\""},
        {"id a number", edited([](json& j) { j["id"] = 3; }), "id: not a text"},
        {"unknown theme", edited([](json& j) { j["theme"] = "Desert"; }), "theme"},
        {"unknown shape", edited([](json& j) { j["shape"] = "Star"; }), "shape"},
        {"n zero", edited([](json& j) { j["n"] = 0; }), "n: not a whole number"},
        {"n huge", edited([](json& j) { j["n"] = 18446744073709551615ull; }), "n: not a whole number"},
        {"n fractional", edited([](json& j) { j["n"] = 1.5; }), "n: not a whole number"},
        {"bounds upside down", edited([](json& j) { j["bounds"]["min"] = {3, 3}; }), "bounds: min"},
        {"circle without radius", edited([](json& j) { j["shape"] = "Circle"; }), "radius"},
        {"spawn outside", edited([](json& j) { j["spawn"] = {5, 0}; }), "spawn: outside"},
        {"spawn far away", edited([](json& j) { j["spawn"] = {1e30, 0}; }), "spawn: not a point"},
        {"spawn one number", edited([](json& j) { j["spawn"] = {1}; }), "spawn: not a point"},
        {"spawn texts", edited([](json& j) { j["spawn"] = {"a", "b"}; }), "spawn: not a point"},
        {"finish outside", edited([](json& j) { j["finish"]["center"] = {0, 9}; }), "finish.center: outside"},
        {"finish radius negative", edited([](json& j) { j["finish"]["radius"] = -1; }), "finish.radius"},
        {"no walls", edited([](json& j) { j["walls"] = json::array(); }), "walls: holds 0 items"},
        {"walls not a list", edited([](json& j) { j["walls"] = 4; }), "walls: not a list"},
        {"too many walls", edited(manyWalls), "walls: holds 5005 items"},
        {"wall of a point", edited([](json& j) { j["walls"][1]["to"] = j["walls"][1]["from"]; }), "walls[1]: from and to"},
        {"wall too thin", edited([](json& j) { j["walls"][2]["thickness"] = 0; }), "walls[2].thickness"},
        {"wall not an object", edited([](json& j) { j["walls"][0] = 1; }), "walls[0]: not an object"},
        {"bad wall colour", edited([](json& j) { j["wallColor"] = "brown"; }), "wallColor"},
        {"too many bubbles", edited(manyBubbles), "bubbles: holds 501"},
        {"bubble onPath a number", edited([](json& j) { j["bubbles"][0]["onPath"] = 1; }), "bubbles[0].onPath"},
        {"decoration without picture", edited([](json& j) { j["decorations"][0]["picture"] = ""; }), "decorations[0].picture"},
        {"decoration order fractional", edited([](json& j) { j["decorations"][0]["sortingOrder"] = 0.5; }), "sortingOrder"},
        {"no chest", edited([](json& j) { j.erase("chest"); }), "no \"chest\""},
        {"sparks count negative", edited([](json& j) { j["chest"]["sparks"]["count"] = -1; }), "chest.sparks.count"},
        {"sparks colour", edited([](json& j) { j["chest"]["sparks"]["color"] = "#12"; }), "chest.sparks.color"},
        {"no background colours", edited([](json& j) { j["backgroundColors"] = json::array(); }), "backgroundColors: holds 0"},
        {"background colour a number", edited([](json& j) { j["backgroundColors"][1] = 7; }), "backgroundColors[1]"},
        {"solution of one point", edited([](json& j) { j["solution"] = {{0, 0}}; }), "solution: holds 1"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that a message from an earlier case cannot satisfy the
        // checks of this one.
        std::string error;
        auto level = ParseMazeLevel(c.text, error);
        EXPECT_FALSE(level);
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(MazeLevelTest, EveryCutOfAGoodLevelFailsCleanly) {
    const std::string text = WriteMazeLevel(SmallLevel());
    std::string error;
    // The uncut text has to parse first, otherwise the failures below would prove nothing about
    // the cuts.
    ASSERT_TRUE(ParseMazeLevel(text, error)) << error;
    // The last cut only loses the final newline, which JSON never needed.
    for (size_t length = 0; length + 1 < text.size(); ++length) {
        // The view is cut without copying and has no terminating zero at its end, so the parser
        // must respect the given length.
        auto level = ParseMazeLevel(std::string_view(text).substr(0, length), error);
        EXPECT_FALSE(level) << length;
        EXPECT_FALSE(error.empty());
    }
}

TEST(MazeLevelTest, FileNamesTurnSpacesIntoUnderscores) {
    // The four spaces become underscores, the hyphen stays as it is, and the extension is added.
    // The shipped files are looked up by names made this way.
    EXPECT_EQ(MazeLevelFileName("MazeLevel - Water Rect 3"), "MazeLevel_-_Water_Rect_3.json");
}

}  // namespace
}  // namespace td
