/*
 * Feeds manifest texts to AssetManifest::Parse and checks the two levels at which it can refuse
 * something. Text that is no usable manifest gives no result and an error string, while a single
 * bad entry is skipped with a logged warning and its neighbours are kept. Accepted manifests are
 * then queried by key and by label. Separate tests cover deep nesting, truncated input and the
 * rule for relative paths.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetManifest.h"
#include "engine/core/Log.h"

namespace td {
namespace {

// The entries go in unchecked and without added commas, so a test can insert broken entries and
// must separate several entries itself.
std::string WithAssets(const std::string& entries) { return R"({"version":1,"assets":[)" + entries + "]}"; }

// A valid entry that the tests place beside others to see that it survives them.
const char* kGood = R"({"key":"d1","type":"sprite","file":"pictures/d1.png","labels":["dinosaurs"],"ppu":100})";

// Covers lookup by key and by label. The label list keeps its order, and "ppu" is read per entry:
// 50 for h1 and 100 for d1. An unknown key gives a null pointer, and a label query returns only
// entries of the requested type.
TEST(AssetManifestTest, ReadsSpritesAndPiecesInOrder) {
    LogCapture log;
    std::string error;
    auto manifest = AssetManifest::Parse(
        WithAssets(std::string(kGood) + R"(,{"key":"d1_fp","type":"piece","file":"pieces/d1_fp.json","labels":[]},
                   {"key":"h1","type":"sprite","file":"pictures/h1.png","labels":["general","houses"],"ppu":50})"),
        error);
    ASSERT_TRUE(manifest) << error;
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    ASSERT_EQ(manifest->Entries().size(), 3u);

    const AssetEntry* h1 = manifest->Find("h1");
    ASSERT_NE(h1, nullptr);
    EXPECT_EQ(h1->type, AssetType::Sprite);
    EXPECT_EQ(h1->file, "pictures/h1.png");
    EXPECT_EQ(h1->labels, (std::vector<std::string>{"general", "houses"}));
    EXPECT_FLOAT_EQ(h1->pixelsPerUnit, 50);
    EXPECT_EQ(manifest->Find("d1_fp")->type, AssetType::Piece);
    EXPECT_FLOAT_EQ(manifest->Find("d1")->pixelsPerUnit, 100);
    EXPECT_EQ(manifest->Find("nope"), nullptr);

    auto dinosaurs = manifest->WithLabel("dinosaurs", AssetType::Sprite);
    ASSERT_EQ(dinosaurs.size(), 1u);
    EXPECT_EQ(dinosaurs[0]->key, "d1");
    // A key is a label of its own entry, of its own type only.
    EXPECT_EQ(manifest->WithLabel("d1_fp", AssetType::Piece).size(), 1u);
    EXPECT_TRUE(manifest->WithLabel("d1_fp", AssetType::Sprite).empty());
}

// The key contains spaces and differs from the file name, so lookups must use the key exactly as
// written and must not derive it from the path.
TEST(AssetManifestTest, ReadsDataFilesAsAThirdTypeWithTheirOwnLabels) {
    LogCapture log;
    std::string error;
    auto manifest = AssetManifest::Parse(
        WithAssets(std::string(kGood) + R"(,{"key":"MazeLevel - Water Rect 1","type":"data",
                   "file":"mazes/MazeLevel_-_Water_Rect_1.json","labels":["mazes"]})"),
        error);
    ASSERT_TRUE(manifest) << error;
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    const AssetEntry* level = manifest->Find("MazeLevel - Water Rect 1");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->type, AssetType::Data);
    EXPECT_EQ(level->file, "mazes/MazeLevel_-_Water_Rect_1.json");
    EXPECT_EQ(manifest->WithLabel("mazes", AssetType::Data).size(), 1u);
    EXPECT_TRUE(manifest->WithLabel("mazes", AssetType::Sprite).empty());
}

// Pairs one bad entry with kGood in each round and expects exactly one surviving entry and one
// warning. The warning names the entry by its position, counted from zero, and by its key as soon
// as a valid key is known: without a key it is just "entry 0", later faults add ('a').
TEST(AssetManifestTest, SkipsEachBadEntryWithAWarningNamingItAndKeepsTheRest) {
    struct Case {
        const char* what;
        const char* entry;
        const char* warning;  // a part of the one expected warning
    };
    const Case cases[] = {
        {"entry not an object", R"(42)", "entry 0 skipped: not an object"},
        {"no key", R"({"type":"sprite","file":"a.png"})", "entry 0 skipped: no \"key\""},
        {"empty key", R"({"key":"","type":"sprite","file":"a.png"})", "entry 0 skipped: no \"key\""},
        {"key of wrong type", R"({"key":7,"type":"sprite","file":"a.png"})", "entry 0 skipped: no \"key\""},
        {"no type", R"({"key":"a","file":"a.png"})", "entry 0 ('a') skipped: no \"type\""},
        {"unknown type", R"({"key":"a","type":"sound","file":"a.ogg"})", "('a') skipped: unknown type 'sound'"},
        {"no file", R"({"key":"a","type":"sprite"})", "('a') skipped: no \"file\""},
        {"file of wrong type", R"({"key":"a","type":"sprite","file":["a.png"]})", "('a') skipped: no \"file\""},
        {"parent folder", R"({"key":"a","type":"sprite","file":"../x.png"})", "('a') skipped: file '../x.png'"},
        {"parent folder inside", R"({"key":"a","type":"sprite","file":"pictures/../../x.png"})", "('a') skipped: file"},
        {"absolute path", R"({"key":"a","type":"sprite","file":"/etc/passwd"})", "('a') skipped: file '/etc/passwd'"},
        {"drive path", R"({"key":"a","type":"sprite","file":"C:/x.png"})", "('a') skipped: file 'C:/x.png'"},
        {"backslashes", R"({"key":"a","type":"sprite","file":"..\\x.png"})", "('a') skipped: file"},
        {"labels not a list", R"({"key":"a","type":"sprite","file":"a.png","labels":"x"})", "\"labels\" is not a list"},
        {"label not a string", R"({"key":"a","type":"sprite","file":"a.png","labels":[1]})", "a label is not a string"},
        {"ppu not a number", R"({"key":"a","type":"sprite","file":"a.png","ppu":"100"})", "\"ppu\" is not a positive"},
        {"ppu zero", R"({"key":"a","type":"sprite","file":"a.png","ppu":0})", "\"ppu\" is not a positive"},
        {"ppu negative", R"({"key":"a","type":"sprite","file":"a.png","ppu":-5})", "\"ppu\" is not a positive"},
        {"repeated key", R"({"key":"d1","type":"piece","file":"pieces/other.json"})", "repeats the key 'd1'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        std::string error;
        // The good entry comes after the bad one, except for the repeat, which must come second.
        bool repeat = std::string(c.warning).find("repeats") != std::string::npos;
        // Being first gives the bad entry position 0, which the expected warnings mention. It also
        // shows that reading goes on after a skipped entry.
        auto text = repeat ? WithAssets(std::string(kGood) + "," + c.entry)
                           : WithAssets(std::string(c.entry) + "," + kGood);
        auto manifest = AssetManifest::Parse(text, error);
        ASSERT_TRUE(manifest) << error;
        // A skipped entry is reported only through the log. The error string is reserved for
        // manifests that are refused as a whole.
        EXPECT_TRUE(error.empty());
        ASSERT_EQ(manifest->Entries().size(), 1u);
        EXPECT_EQ(manifest->Entries()[0].key, "d1");
        // The repeated entry is of type piece, so finding a sprite here proves that the first
        // entry was not overwritten by the second.
        EXPECT_EQ(manifest->Entries()[0].type, AssetType::Sprite) << "the first of a repeated key wins";
        ASSERT_EQ(log.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(log.ContainsSubstring(c.warning)) << log.Lines().front();
    }
}

// Faults at the top level refuse the whole manifest. The version must be a number, so "1" as text
// counts as missing, and version 2 is refused even though its asset list is well formed.
TEST(AssetManifestTest, RefusesTextThatIsNoManifest) {
    struct Case {
        const char* what;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "not valid JSON"},
        {"not JSON", "pictures: d1.png", "not valid JSON"},
        {"cut short", R"({"version":1,"assets":[{"key":"d1")", "not valid JSON"},
        {"bad UTF-8", "{\"version\":1,\"assets\":[\"\xff\xfe\"]}", "not valid JSON"},
        {"a list", "[]", "not an object"},
        {"no version", R"({"assets":[]})", "no \"version\""},
        {"version as text", R"({"version":"1","assets":[]})", "no \"version\""},
        {"newer version", R"({"version":2,"assets":[]})", "version 2"},
        {"no assets", R"({"version":1})", "no \"assets\""},
        {"assets not a list", R"({"version":1,"assets":{}})", "no \"assets\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto manifest = AssetManifest::Parse(c.text, error);
        EXPECT_FALSE(manifest);
        // Compares only a part of the message, so the rest of its wording can change without
        // touching this table.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// Entry 0 is a list nested 100,000 levels deep. Code that calls itself once per level could run
// out of stack while reading or destroying it. The expected outcome is an ordinary skip, with the
// good entry after it still read.
TEST(AssetManifestTest, SurvivesAnEntryNestedVeryDeep) {
    LogCapture log;
    std::string error;
    auto manifest = AssetManifest::Parse(
        WithAssets(std::string(100000, '[') + std::string(100000, ']') + "," + kGood), error);
    ASSERT_TRUE(manifest) << error;
    EXPECT_EQ(manifest->Entries().size(), 1u);
    EXPECT_TRUE(log.ContainsSubstring("entry 0 skipped: not an object"));
}

TEST(AssetManifestTest, EveryCutOfAGoodManifestParsesOrFailsCleanly) {
    // A poor man's fuzz run: no prefix of a real manifest may crash or throw.
    const std::string text = WithAssets(std::string(kGood) +
                                        R"(,{"key":"p","type":"piece","file":"pieces/p.json","labels":["a","b"]})");
    LogCapture log;
    // The upper bound is inclusive, so the run goes from the empty text up to the complete
    // manifest.
    for (size_t n = 0; n <= text.size(); ++n) {
        std::string error;
        auto manifest = AssetManifest::Parse(std::string_view(text).substr(0, n), error);
        // Exactly one of the two must hold for each length: a manifest with no error text, or an
        // error text with no manifest.
        EXPECT_EQ(manifest.has_value(), error.empty()) << n;
    }
    std::string error;
    EXPECT_EQ(AssetManifest::Parse(text, error)->Entries().size(), 2u);
}

// The rule looks at whole path components: "..d1.png" is an ordinary file name and passes, while a
// component that is exactly ".." is refused even in "a/../b.png", which would end up inside the
// folder again. Backslashes and drive prefixes are refused on every platform, and "pictures/"
// fails because it names no file.
TEST(AssetManifestTest, PathsMustStayInsideTheAssetsFolder) {
    struct Case {
        const char* path;
        bool safe;
    };
    const Case cases[] = {
        {"pictures/d1.png", true}, {"d1.png", true},        {"a/b/c.json", true},  {"..d1.png", true},
        {"", false},               {"/d1.png", false},      {"..", false},         {"../d1.png", false},
        {"a/../b.png", false},     {"a/..", false},         {"a\\b.png", false},   {"C:/d1.png", false},
        {"pictures/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(AssetManifest::IsSafeRelativePath(c.path), c.safe);
    }
}

}  // namespace
}  // namespace td
