/*
 * Turns level JSON into a checked MazeLevel and back into text. ParseMazeLevel limits the size,
 * parses the bytes and hands the root to ReadLevel, which walks the fields in a fixed order
 * through a Reader and stops at the first bad one. Reader and ParseMazeLevel share the caller's
 * error string, and an empty string means no complaint so far. A level comes back only when every
 * check has passed; a half-filled one is dropped. WriteMazeLevel uses the same field names, so a
 * field added on one side needs its twin on the other.
 */
#include "games/maze/level/MazeLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace td {

using nlohmann::json;

namespace {

// 8 shifted left by 20 bits is 8388608 bytes, 8 MiB; a file of exactly that size is still
// accepted.
constexpr size_t kMaxBytes = 8u << 20;
// Counted in bytes of UTF-8, not in characters, so accented letters use up more than one.
constexpr size_t kMaxText = 200;

// Reads fields and keeps the first complaint, named by its place in the file.
class Reader {
public:
    // Keeps a reference, so the caller's string must outlive the reader and must be empty at the
    // start, or Fail would keep the old text.
    explicit Reader(std::string& error) : _error(error) {}

    bool Ok() const { return _error.empty(); }
    // Returns false in every case, so a check can report and leave in one statement: return
    // Fail(...).
    bool Fail(const std::string& where, const std::string& what) {
        if (_error.empty()) _error = fmt::format("{}: {}", where, what);
        return false;
    }

    // The pointer leads into the parsed document and holds only while that document lives
    // unchanged. A field set to null counts as present and fails later at the caller's type check.
    // On a value that is not an object, find gives end(), which would read as a missing field;
    // that is why list items are tested with is_object first.
    const json* Field(const json& object, const char* name, const std::string& where) {
        auto it = object.find(name);
        if (it == object.end()) {
            Fail(where, fmt::format("no \"{}\"", name));
            return nullptr;
        }
        return &*it;
    }

    // Both ends of the range are allowed, and `out` is written only on success, so a failed read
    // leaves the old value in place.
    bool Number(const json& object, const char* name, const std::string& where, float& out, float min, float max) {
        const json* value = Field(object, name, where);
        if (!value) return false;
        if (!value->is_number()) return Fail(Join(where, name), "not a number");
        // The range is checked on the double, before narrowing, so a value too large for a float
        // never reaches the cast.
        const double v = value->get<double>();
        if (!std::isfinite(v) || v < min || v > max)
            return Fail(Join(where, name), fmt::format("not a number from {} to {}", min, max));
        out = static_cast<float>(v);
        return true;
    }

    bool Integer(const json& object, const char* name, const std::string& where, int& out, int min, int max) {
        const json* value = Field(object, name, where);
        if (!value) return false;
        // The test is on the JSON type: 3 passes, but 3.0 is stored as a floating-point number and
        // is refused.
        if (!value->is_number_integer()) return Fail(Join(where, name), "not a whole number");
        // Unsigned values past int64 read as huge; compare in the widest type.
        if (value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(max))
            return Fail(Join(where, name), fmt::format("not a whole number from {} to {}", min, max));
        // The unsigned check has to come first: 18446744073709551615 would turn into -1 here and
        // pass for a field that allows negatives, such as sortingOrder.
        const std::int64_t v = value->get<std::int64_t>();
        if (v < min || v > max) return Fail(Join(where, name), fmt::format("not a whole number from {} to {}", min, max));
        out = static_cast<int>(v);
        return true;
    }

    bool Text(const json& object, const char* name, const std::string& where, std::string& out) {
        const json* value = Field(object, name, where);
        if (!value) return false;
        if (!value->is_string()) return Fail(Join(where, name), "not a text");
        // get_ref avoids a copy and is allowed only because the type was checked just above; on
        // another type it throws.
        const auto& text = value->get_ref<const std::string&>();
        if (text.empty() || text.size() > kMaxText) return Fail(Join(where, name), "empty or too long");
        out = text;
        return true;
    }

    // Takes the point itself, for list items that have no name, such as the solution's; the
    // overload below finds it by name and passes it on here.
    bool Point(const json& value, const std::string& where, Vec2& out) {
        if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
            return Fail(where, "not a point [x, y]");
        const double x = value[0].get<double>(), y = value[1].get<double>();
        // The limit counts for each axis on its own and includes its end: [100, -100] passes,
        // [100.5, 0] does not.
        const double limit = MazeLevel::kMaxCoordinate;
        if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > limit || std::abs(y) > limit)
            return Fail(where, fmt::format("not a point within {} units", limit));
        out = {static_cast<float>(x), static_cast<float>(y)};
        return true;
    }

    bool Point(const json& object, const char* name, const std::string& where, Vec2& out) {
        const json* value = Field(object, name, where);
        return value && Point(*value, Join(where, name), out);
    }

    // Takes the value rather than a name, so it serves both single fields and the items of
    // backgroundColors.
    bool Colour(const json& value, const std::string& where, Color& out) {
        if (!value.is_string()) return Fail(where, "not a colour text");
        auto colour = ParseHtmlColor(value.get_ref<const std::string&>());
        if (!colour) return Fail(where, "not a colour \"#RRGGBB\"");
        out = *colour;
        return true;
    }

    // A list of `min` to `max` items.
    const json* List(const json& object, const char* name, const std::string& where, size_t min, size_t max) {
        // A missing list is an error even where `min` is 0; an empty one has to be written as [].
        const json* value = Field(object, name, where);
        if (!value) return nullptr;
        if (!value->is_array()) {
            Fail(Join(where, name), "not a list");
            return nullptr;
        }
        if (value->size() < min || value->size() > max) {
            Fail(Join(where, name), fmt::format("holds {} items, not {} to {}", value->size(), min, max));
            return nullptr;
        }
        return value;
    }

    // A null result means the complaint is already recorded, so callers only have to return false.
    const json* Object(const json& object, const char* name, const std::string& where) {
        const json* value = Field(object, name, where);
        if (value && !value->is_object()) {
            Fail(Join(where, name), "not an object");
            return nullptr;
        }
        return value;
    }

    // Builds the dotted place used in messages: "bounds" and "min" give "bounds.min", and a
    // top-level field has an empty `where` and stays bare.
    static std::string Join(const std::string& where, const char* name) {
        return where.empty() ? std::string(name) : where + "." + name;
    }
    // Together with Join this gives places such as "walls[3].from"; the index counts from 0.
    static std::string Item(const std::string& list, size_t index) { return fmt::format("{}[{}]", list, index); }

private:
    std::string& _error;
};

// Shared upper limit for the wall thickness, the finish and bubble radii, and the decoration and
// chest scales.
constexpr float kMaxSize = 50;

// Fills `level` as it goes and returns false at the first fault, leaving the rest at its defaults,
// so the caller must not use the level then. The order matters: shape, bounds and radius come
// before the first Contains call, which depends on all three.
bool ReadLevel(const json& root, MazeLevel& level, Reader& r) {
    if (!root.is_object()) return r.Fail("level", "the top level is not an object");
    int format = 0;
    // Read before everything else, and with a wide range, so a file of another format number is
    // told exactly that instead of failing on some field it lacks.
    if (!r.Integer(root, "format", "", format, 0, 1000000)) return false;
    if (format != MazeLevel::kFormat)
        return r.Fail("format", fmt::format("{} is not one this build reads ({})", format, MazeLevel::kFormat));
    std::string theme, shape;
    if (!r.Text(root, "id", "", level.id) || !r.Text(root, "theme", "", theme)) return false;
    if (theme == "Water") level.theme = MazeTheme::Water;
    else if (theme == "Forest") level.theme = MazeTheme::Forest;
    else return r.Fail("theme", "not \"Water\" or \"Forest\"");
    if (!r.Text(root, "shape", "", shape)) return false;
    if (shape == "Rect") level.shape = MazeShape::Rect;
    else if (shape == "Circle") level.shape = MazeShape::Circle;
    else return r.Fail("shape", "not \"Rect\" or \"Circle\"");
    // The level number is checked only against 1 to 1000 here, not against the number in the id.
    if (!r.Integer(root, "n", "", level.n, 1, 1000)) return false;

    const json* bounds = r.Object(root, "bounds", "");
    if (!bounds) return false;
    Vec2 min, max;
    if (!r.Point(*bounds, "min", "bounds", min) || !r.Point(*bounds, "max", "bounds", max)) return false;
    if (!(min.x < max.x && min.y < max.y)) return r.Fail("bounds", "min is not below and left of max");
    // The file holds two corners, the Rect a corner and a size: min [-6, -4.5] and max [6, 4.5]
    // become x -6, y -4.5, w 12, h 9.
    level.bounds = {min.x, min.y, max.x - min.x, max.y - min.y};
    // Required for both shapes; 0 is allowed here because a Rect has no radius, and the next check
    // refuses it for a Circle.
    if (!r.Number(root, "radius", "", level.radius, 0, MazeLevel::kMaxCoordinate)) return false;
    if (level.shape == MazeShape::Circle && level.radius <= 0) return r.Fail("radius", "a circle maze needs one");

    if (!r.Number(root, "playerRadius", "", level.playerRadius, 0.01f, 10)) return false;
    if (!r.Point(root, "spawn", "", level.spawn)) return false;
    // Tests the spawn's centre only; playerRadius plays no part in it.
    if (!level.Contains(level.spawn)) return r.Fail("spawn", "outside the maze");

    const json* finish = r.Object(root, "finish", "");
    if (!finish || !r.Point(*finish, "center", "finish", level.finishCenter) ||
        !r.Number(*finish, "radius", "finish", level.finishRadius, 0.01f, kMaxSize))
        return false;
    if (!level.Contains(level.finishCenter)) return r.Fail("finish.center", "outside the maze");

    const json* walls = r.List(root, "walls", "", 1, MazeLevel::kMaxWalls);
    if (!walls) return false;
    // Reserving by the file's own count is bounded, since List has already refused more than
    // kMaxWalls items.
    level.walls.reserve(walls->size());
    for (size_t i = 0; i < walls->size(); ++i) {
        const json& item = (*walls)[i];
        const std::string where = Reader::Item("walls", i);
        if (!item.is_object()) return r.Fail(where, "not an object");
        MazeWall wall;
        if (!r.Point(item, "from", where, wall.from) || !r.Point(item, "to", where, wall.to) ||
            !r.Number(item, "thickness", where, wall.thickness, 0.001f, kMaxSize))
            return false;
        // A physics box can't be made from a point.
        if ((wall.to - wall.from).Length() < 1e-3f) return r.Fail(where, "from and to are the same point");
        level.walls.push_back(wall);
    }
    // The null test comes first in the condition, so the pointer is followed only when the field
    // was found.
    if (const json* colour = r.Field(root, "wallColor", ""); !colour || !r.Colour(*colour, "wallColor", level.wallColor))
        return false;

    const json* bubbles = r.List(root, "bubbles", "", 0, MazeLevel::kMaxBubbles);
    if (!bubbles) return false;
    for (size_t i = 0; i < bubbles->size(); ++i) {
        const json& item = (*bubbles)[i];
        const std::string where = Reader::Item("bubbles", i);
        if (!item.is_object()) return r.Fail(where, "not an object");
        MazeBubble bubble;
        if (!r.Point(item, "position", where, bubble.position) ||
            !r.Number(item, "radius", where, bubble.radius, 0.01f, kMaxSize))
            return false;
        // Reader has no helper for booleans, so the type is checked here; get<bool> on another
        // type would throw.
        const json* onPath = r.Field(item, "onPath", where);
        if (!onPath) return false;
        if (!onPath->is_boolean()) return r.Fail(Reader::Join(where, "onPath"), "not true or false");
        bubble.onPath = onPath->get<bool>();
        level.bubbles.push_back(bubble);
    }

    const json* decorations = r.List(root, "decorations", "", 0, MazeLevel::kMaxDecorations);
    if (!decorations) return false;
    for (size_t i = 0; i < decorations->size(); ++i) {
        const json& item = (*decorations)[i];
        const std::string where = Reader::Item("decorations", i);
        if (!item.is_object()) return r.Fail(where, "not an object");
        // A fresh object for each item, so nothing carries over from the one before. The rotation
        // may span ten full turns either way, and the picture is checked only as a text, not
        // looked up as a sprite.
        MazeDecoration d;
        if (!r.Text(item, "picture", where, d.picture) || !r.Point(item, "position", where, d.position) ||
            !r.Number(item, "scale", where, d.scale, 0.001f, kMaxSize) ||
            !r.Number(item, "rotation", where, d.rotation, -3600, 3600) ||
            !r.Integer(item, "sortingOrder", where, d.sortingOrder, -100000, 100000))
            return false;
        level.decorations.push_back(std::move(d));
    }

    const json* chest = r.Object(root, "chest", "");
    if (!chest || !r.Point(*chest, "position", "chest", level.chest.position) ||
        !r.Number(*chest, "scale", "chest", level.chest.scale, 0.001f, kMaxSize) ||
        !r.Text(*chest, "closed", "chest", level.chest.closedPicture) ||
        !r.Text(*chest, "opened", "chest", level.chest.openedPicture))
        return false;
    // `chest` can't be null here, as the check above has returned in that case. The full place
    // "chest.sparks" is passed on so that messages name the nested field.
    const json* sparks = r.Object(*chest, "sparks", "chest");
    if (!sparks || !r.Integer(*sparks, "count", "chest.sparks", level.chest.sparks.count, 0, 1000)) return false;
    if (const json* colour = r.Field(*sparks, "color", "chest.sparks");
        !colour || !r.Colour(*colour, "chest.sparks.color", level.chest.sparks.color))
        return false;

    // At least one is demanded because a load picks one of them, which an empty list could not
    // offer.
    const json* colours = r.List(root, "backgroundColors", "", 1, MazeLevel::kMaxBackgroundColors);
    if (!colours) return false;
    for (size_t i = 0; i < colours->size(); ++i) {
        Color colour;
        if (!r.Colour((*colours)[i], Reader::Item("backgroundColors", i), colour)) return false;
        level.backgroundColors.push_back(colour);
    }

    // Two points are the least that make a path with a start and an end.
    const json* solution = r.List(root, "solution", "", 2, MazeLevel::kMaxSolutionPoints);
    if (!solution) return false;
    level.solution.reserve(solution->size());
    for (size_t i = 0; i < solution->size(); ++i) {
        Vec2 p;
        if (!r.Point((*solution)[i], Reader::Item("solution", i), p)) return false;
        level.solution.push_back(p);
    }
    return true;
}

// Colours as "#RRGGBB", the alpha left out when it is whole.
std::string HtmlColour(const Color& c) {
    // Clamps before scaling, so an out-of-range channel still gives two hex digits: 0.5 becomes
    // 127.5, rounds to 128 and prints as 80, while 1.3 prints as FF. An alpha of 0.999 rounds to
    // 255 and so counts as whole.
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    if (byte(c.a) == 255) return fmt::format("#{:02X}{:02X}{:02X}", byte(c.r), byte(c.g), byte(c.b));
    return fmt::format("#{:02X}{:02X}{:02X}{:02X}", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// The floats widen to double, so 0.15f is printed with extra digits, but narrowing it again on
// reading gives the same float.
json PointJson(Vec2 p) { return json::array({p.x, p.y}); }

}  // namespace

bool MazeLevel::Contains(Vec2 p) const {
    if (!bounds.Contains(p)) return false;
    // The distance is taken from the origin, not from the middle of `bounds`, so a circle maze has
    // to be centred on 0, 0. A point exactly on the radius is inside.
    if (shape == MazeShape::Circle) return p.Length() <= radius;
    return true;
}

std::optional<MazeLevel> ParseMazeLevel(std::string_view bytes, std::string& error) {
    // Reader takes any text in `error` as an earlier complaint, so a leftover from a previous call
    // would hide the new one and make Ok() false.
    error.clear();
    // Checked before parsing, so an oversized input costs no parsing work or memory.
    if (bytes.size() > kMaxBytes) {
        error = fmt::format("{} bytes is more than a level may hold", bytes.size());
        return std::nullopt;
    }
    try {
        // With exceptions off, malformed text gives a discarded value instead of a throw, and the
        // next check turns that into a message.
        json root = json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
        if (root.is_discarded()) {
            error = "not valid JSON";
            return std::nullopt;
        }
        MazeLevel level;
        Reader reader(error);
        if (!ReadLevel(root, level, reader)) {
            // Keeps the rule that a nullopt comes with a reason, should a check ever return false
            // without calling Fail.
            if (error.empty()) error = "not a maze level";
            return std::nullopt;
        }
        return level;
    } catch (const std::exception& e) {
        // Left for allocation failures; a fuzzer must still see no throw.
        error = fmt::format("could not be read: {}", e.what());
    } catch (...) {
        error = "could not be read";
    }
    // Reached only from the two catch blocks; the other ways out return inside the try.
    return std::nullopt;
}

// Does no checking of its own: a level outside the reader's limits is written all the same and
// refused when read back. Its texts must be valid UTF-8, because dump throws on anything else.
std::string WriteMazeLevel(const MazeLevel& level) {
    json root;
    root["format"] = MazeLevel::kFormat;
    root["id"] = level.id;
    // Any theme but Forest, None included, is written as Water, so the text is one of the two
    // names the reader knows.
    root["theme"] = level.theme == MazeTheme::Forest ? "Forest" : "Water";
    root["shape"] = level.shape == MazeShape::Circle ? "Circle" : "Rect";
    root["n"] = level.n;
    // Turns corner and size back into two corners; the sums are done in float, so max may differ
    // from the file's in the last digits.
    root["bounds"] = {{"min", PointJson({level.bounds.x, level.bounds.y})},
                      {"max", PointJson({level.bounds.x + level.bounds.w, level.bounds.y + level.bounds.h})}};
    root["radius"] = level.radius;
    root["playerRadius"] = level.playerRadius;
    root["spawn"] = PointJson(level.spawn);
    root["finish"] = {{"center", PointJson(level.finishCenter)}, {"radius", level.finishRadius}};
    // Starts as an explicit array, because a default json is null and an empty list would be
    // written as null, which the reader refuses. The same holds for the lists below.
    json walls = json::array();
    for (const auto& w : level.walls)
        walls.push_back({{"from", PointJson(w.from)}, {"to", PointJson(w.to)}, {"thickness", w.thickness}});
    root["walls"] = std::move(walls);
    root["wallColor"] = HtmlColour(level.wallColor);
    json bubbles = json::array();
    for (const auto& b : level.bubbles)
        bubbles.push_back({{"position", PointJson(b.position)}, {"radius", b.radius}, {"onPath", b.onPath}});
    root["bubbles"] = std::move(bubbles);
    json decorations = json::array();
    for (const auto& d : level.decorations)
        decorations.push_back({{"picture", d.picture}, {"position", PointJson(d.position)}, {"scale", d.scale},
                               {"rotation", d.rotation}, {"sortingOrder", d.sortingOrder}});
    root["decorations"] = std::move(decorations);
    root["chest"] = {{"position", PointJson(level.chest.position)},
                     {"scale", level.chest.scale},
                     {"closed", level.chest.closedPicture},
                     {"opened", level.chest.openedPicture},
                     {"sparks", {{"count", level.chest.sparks.count}, {"color", HtmlColour(level.chest.sparks.color)}}}};
    json colours = json::array();
    for (const auto& c : level.backgroundColors) colours.push_back(HtmlColour(c));
    root["backgroundColors"] = std::move(colours);
    json solution = json::array();
    for (const auto& p : level.solution) solution.push_back(PointJson(p));
    root["solution"] = std::move(solution);
    // Indents by one space per depth. Keys come out in alphabetical order, not in the order set
    // above, since this json type keeps its objects sorted.
    return root.dump(1) + "\n";
}

// "MazeLevel - Water Rect 3" becomes "MazeLevel_-_Water_Rect_3.json". Ids that differ only in a
// space against an underscore share one file name.
std::string MazeLevelFileName(std::string_view id) {
    std::string name(id);
    for (char& c : name)
        if (c == ' ') c = '_';
    return name + ".json";
}

}  // namespace td
