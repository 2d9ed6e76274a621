/*
 * Tests a bank that maps a language and a text to a sound clip through an index.json in each
 * language's folder. Each test writes its index files into a temporary folder, opens a bank on it
 * and asks with Find, which gives a path, or Clip, which gives decoded sound. A counting loader
 * usually stands in for the decoder, so tests can check how often a file was decoded, while a log
 * capture counts the warnings. The last test encodes a real clip and reads it back through the
 * bank's own loader.
 */
#include "engine/tts/ClipBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "tools/speech/ClipRendering.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// A folder of its own per test, removed afterwards.
class ClipBankTest : public testing::Test {
protected:
    // The process id and test name keep test processes running side by side out of each other's
    // folder. Clearing it first removes what an aborted run with the same id may have left.
    ClipBankTest() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() / fmt::format("td-clipbank-{}-{}", ::getpid(), info->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~ClipBankTest() override { fs::remove_all(root); }

    // The stream is a temporary, so the file is flushed and closed before the next statement can
    // read it. An existing file is overwritten, which the tests that change an index rely on.
    void Write(const fs::path& relative, const std::string& bytes) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }

    // Counts decodes; a file named bad*.ogg does not decode.
    ClipBank::Loader CountingLoader() {
        // The lambda keeps a pointer to the fixture, so a bank that uses it must not outlive the
        // test; the banks here are locals of the test bodies. The count goes up before the bad
        // check, so failed decodes count too.
        return [this](const std::string& path) -> std::shared_ptr<AudioClip> {
            ++decodes[fs::path(path).filename().string()];
            if (fs::path(path).filename().string().starts_with("bad")) return nullptr;
            return AudioClip::FromPcm(path, std::vector<std::int16_t>(100, 1000), 1, 22050);
        };
    }

    fs::path root;
    std::map<std::string, int> decodes;
    LogCapture log;
};

// No .ogg file is written: Find answers from the index alone, and the loader makes a clip for any
// path that does not start with bad.
TEST_F(ClipBankTest, FindsExactlyTheIndexedTextOfTheLanguage) {
    Write("en/index.json", R"({"Cow": "cow.ogg", "Well done!": "done.ogg"})");
    Write("fr/index.json", R"({"Vache": "vache.ogg"})");
    ClipBank bank(root, CountingLoader());
    struct Case {
        const char* language;
        const char* text;
        std::optional<fs::path> expected;
    } cases[] = {
        {"en", "Cow", root / "en" / "cow.ogg"},
        {"en", "Well done!", root / "en" / "done.ogg"},
        {"fr", "Vache", root / "fr" / "vache.ogg"},
        {"fr", "Cow", std::nullopt},  // the English clip is no French
        {"en", "cow", std::nullopt},
        {"en", "Cow ", std::nullopt},
        {"de", "Cow", std::nullopt},  // no folder at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} '{}'", c.language, c.text));
        EXPECT_EQ(bank.Find(c.language, c.text), c.expected);
        // Clip has to agree with Find in each case, with null where there is no path.
        EXPECT_EQ(bank.Clip(c.language, c.text) != nullptr, c.expected.has_value());
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << "a missing language is no problem";
}

TEST_F(ClipBankTest, DecodesAClipOnFirstUseOnlyAndKeepsIt) {
    Write("en/index.json", R"({"Cow": "cow.ogg", "Pig": "pig.ogg"})");
    ClipBank bank(root, CountingLoader());
    EXPECT_TRUE(bank.Find("en", "Cow").has_value());
    EXPECT_TRUE(decodes.empty()) << "Find decoded";
    auto first = bank.Clip("en", "Cow");
    auto again = bank.Clip("en", "Cow");
    ASSERT_NE(first, nullptr);
    // Compares the pointers: both callers share one clip, not two equal ones.
    EXPECT_EQ(first, again);
    EXPECT_EQ(decodes, (std::map<std::string, int>{{"cow.ogg", 1}}));
}

TEST_F(ClipBankTest, AClipThatDoesNotDecodeIsReportedOnceAndNotRetried) {
    Write("en/index.json", R"({"Cow": "bad.ogg"})");
    ClipBank bank(root, CountingLoader());
    EXPECT_EQ(bank.Clip("en", "Cow"), nullptr);
    // The failure is remembered, so the second request neither opens the file nor warns again.
    EXPECT_EQ(bank.Clip("en", "Cow"), nullptr);
    EXPECT_EQ(decodes["bad.ogg"], 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST_F(ClipBankTest, ALanguageWhoseClipsArriveLaterIsFoundThen) {
    // The browser fetches a chosen language's clips while the game goes on.
    ClipBank bank(root, CountingLoader());
    // A missing index must not be remembered as empty, or the clips written next would stay
    // unknown to this bank.
    EXPECT_EQ(bank.Clip("nl", "de koe"), nullptr);
    Write("nl/index.json", R"({"de koe": "koe.ogg"})");
    EXPECT_NE(bank.Clip("nl", "de koe"), nullptr);
    Write("nl/index.json", R"({"de koe": "other.ogg"})");
    // The rewritten index is on disk, but the bank answers from the one it read, so a running game
    // keeps its names.
    EXPECT_EQ(bank.Find("nl", "de koe"), root / "nl" / "koe.ogg") << "an index once read is kept";
}

TEST_F(ClipBankTest, PastItsBudgetTheBankDropsTheLongestUnaskedClipNobodyHolds) {
    // Each clip is 100 samples, 200 bytes: the budget holds two.
    Write("en/index.json", R"({"Cow": "cow.ogg", "Pig": "pig.ogg", "Hen": "hen.ogg", "Dog": "dog.ogg"})");
    ClipBank bank(root, CountingLoader(), 400);
    // This shared pointer is what holds Cow. The results cast to void are dropped at once, which
    // leaves those clips to the bank alone.
    auto playing = bank.Clip("en", "Cow");  // held, as a clip being played is
    (void)bank.Clip("en", "Pig");
    (void)bank.Clip("en", "Hen");  // over: Pig goes, Cow is held
    EXPECT_EQ(bank.DecodedBytes(), 400u);
    (void)bank.Clip("en", "Cow");
    (void)bank.Clip("en", "Hen");
    // Still one decode each: Cow and Hen were both in memory when asked for again, though Cow had
    // been unasked for longer than Pig when Pig was dropped.
    EXPECT_EQ(decodes, (std::map<std::string, int>{{"cow.ogg", 1}, {"pig.ogg", 1}, {"hen.ogg", 1}}));
    (void)bank.Clip("en", "Pig");  // decoded again
    EXPECT_EQ(decodes["pig.ogg"], 2);
    // Cow was last asked for before Pig's second decode, so once it is let go it is the oldest
    // unheld clip and makes room for Dog.
    playing.reset();
    (void)bank.Clip("en", "Dog");  // over again: the oldest unheld goes, now that Cow is let go
    EXPECT_LE(bank.DecodedBytes(), 400u);
    (void)bank.Clip("en", "Pig");
    (void)bank.Clip("en", "Dog");
    // Pig and Dog both survived, 200 bytes each, so these last requests decoded nothing.
    EXPECT_EQ(decodes["pig.ogg"], 2);
    EXPECT_EQ(decodes["dog.ogg"], 1);
}

TEST_F(ClipBankTest, ABrokenIndexIsLoggedAndLeavesTheLanguageWithoutClips) {
    // Empty, cut short, an array, a bare string, an object with a brace too many, and bytes that
    // are not UTF-8. The fifth holds a good entry for Cow, but a file that does not parse as a
    // whole gives no clips.
    const char* broken[] = {"", "{\"Cow\": \"cow.ogg\"", "[\"cow.ogg\"]", "\"cow.ogg\"", "{\"Cow\": \"cow.ogg\"}}",
                            "\xff\xfe{}"};
    for (const char* index : broken) {
        SCOPED_TRACE(index);
        log.Clear();
        Write("en/index.json", index);
        // A new bank for each index, as a bank keeps what it has read.
        ClipBank bank(root, CountingLoader());
        EXPECT_FALSE(bank.Find("en", "Cow").has_value());
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    }
    EXPECT_TRUE(decodes.empty());
}

// The padding alone is as long as the limit, so the rest of the JSON takes the file over it.
TEST_F(ClipBankTest, AnIndexTooLargeToReadIsRefusedWithAWarning) {
    // Valid, so only its size can refuse it.
    Write("en/index.json", R"({"Cow": "cow.ogg", "Pad": ")" + std::string(MaxContentIndexBytes, 'x') + "\"}");
    ClipBank bank(root, CountingLoader());
    EXPECT_FALSE(bank.Find("en", "Cow").has_value());
    EXPECT_TRUE(log.ContainsSubstring("is refused (it is larger than"));
}

TEST_F(ClipBankTest, FileNamesThatCouldLeaveTheFolderAreRefusedAndTheRestKept) {
    // In the raw string the two backslashes reach the JSON parser, which reads them as one. The
    // Windows forms have to be refused on every platform, and values that are not strings count as
    // refused entries as well.
    Write("en/index.json", R"({
        "up": "../../secret.ogg", "dots": "..", "down": "sub/cow.ogg", "absolute": "/etc/passwd",
        "windows": "..\\cow.ogg", "drive": "c:cow.ogg", "hidden": ".cow.ogg", "empty": "", "number": 5,
        "nested": {"a": "b"}, "Cow": "cow.ogg"
    })");
    ClipBank bank(root, CountingLoader());
    for (const char* text : {"up", "dots", "down", "absolute", "windows", "drive", "hidden", "empty", "number",
                             "nested"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(bank.Find("en", text).has_value());
        EXPECT_EQ(bank.Clip("en", text), nullptr);
    }
    // Each entry was asked for twice, by Find and by Clip, yet the twenty lookups leave ten
    // warnings.
    EXPECT_EQ(log.Count(LogLevel::Warning), 10u) << "one line per refused entry";
    EXPECT_EQ(bank.Find("en", "Cow"), root / "en" / "cow.ogg");
    EXPECT_EQ(decodes, (std::map<std::string, int>{})) << "a refused file was opened";
}

TEST_F(ClipBankTest, ALanguageThatIsNotACodeIsNotLookedFor) {
    Write("index.json", R"({"Cow": "cow.ogg"})");
    ClipBank bank(root / "en", CountingLoader());
    EXPECT_FALSE(bank.Find("..", "Cow").has_value());
    EXPECT_FALSE(bank.Find("", "Cow").has_value());
    // The warnings tell refusal from absence: a language that is merely missing logs nothing.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
}

// The shipped clips are named with this; a change would orphan every one of them.
TEST(ClipFileNameTest, IsAShortHashThatNeverChanges) {
    // The second string is put together at run time, so the name must depend on the characters and
    // not on where they are stored.
    EXPECT_EQ(ClipBank::FileNameFor("Cow"), ClipBank::FileNameFor(std::string("Co") + "w"));
    EXPECT_EQ(ClipBank::FileNameFor(""), "efd01f60ba99.ogg");
    EXPECT_EQ(ClipBank::FileNameFor("Cow"), "8a7b541a333f.ogg");
    std::set<std::string> names;
    for (int i = 0; i <= 100; ++i) names.insert(ClipBank::FileNameFor(std::to_string(i)));
    for (const char* text : {"Корова", "Kuh", "Vache", "Vaca", "Mucca", "cow", "Cow "}) names.insert(
        ClipBank::FileNameFor(text));
    // The numbers 0 to 100 give 101 names and the words seven more. A set drops duplicates, so the
    // full count means no two texts share a name, not even those differing by case or a trailing
    // space.
    EXPECT_EQ(names.size(), 101u + 7u);
    for (const auto& name : names) {
        EXPECT_TRUE(std::regex_match(name, std::regex("[0-9a-f]{12}\\.ogg"))) << name;
        // Generated names must pass the bank's own check, or it would refuse the entries of an
        // index built from them.
        EXPECT_TRUE(ClipBank::IsSafeFileName(name)) << name;
    }
}

// The clip tool's encoder and the game's decoder agree: a rendered clip comes back at its length.
class RenderedClipTest : public ClipBankTest {
protected:
    RenderedClipTest() {
        // Copied into a string, because the pointer from getenv may no longer be valid after
        // setenv. An empty optional records that the variable was not set, so the destructor knows
        // to remove it.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) _oldDriver = old;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~RenderedClipTest() override {
        if (_oldDriver) setenv("SDL_AUDIODRIVER", _oldDriver->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::optional<std::string> _oldDriver;
};

TEST_F(RenderedClipTest, AnEncodedClipDecodesThroughTheBankAtItsLength) {
    const int rate = 22050;
    std::vector<std::int16_t> tone(rate / 2);  // half a second of 440 Hz
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / rate));
    const auto ogg = EncodeOggVorbis(tone, rate, 0.3f, 7);
    ASSERT_FALSE(ogg.empty());
    EXPECT_EQ(ogg, EncodeOggVorbis(tone, rate, 0.3f, 7)) << "the same input gave other bytes";
    // The tone is 11025 samples of two bytes, 22050 bytes, so the clip has to stay under 5512.
    EXPECT_LT(ogg.size(), tone.size() * sizeof(std::int16_t) / 4) << "hardly compressed";
    Write("en/" + ClipBank::FileNameFor("A"), std::string(ogg.begin(), ogg.end()));
    // The doubled braces come out of fmt as single ones, leaving an object with one entry.
    Write("en/index.json", fmt::format(R"({{"A": "{}"}})", ClipBank::FileNameFor("A")));

    // No loader is passed, so this bank really decodes the file.
    ClipBank bank(root);
    auto clip = bank.Clip("en", "A");
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->Duration(), 0.5, 0.01);
    float peak = 0;
    for (auto s : clip->Samples()) peak = std::max(peak, std::abs(static_cast<float>(s)));
    // Vorbis is lossy, so the peak may lie between 6500 and 9500 instead of matching 8000 exactly.
    EXPECT_NEAR(peak, 8000.0f, 1500.0f) << "the level did not survive";
}

}  // namespace
}  // namespace td
