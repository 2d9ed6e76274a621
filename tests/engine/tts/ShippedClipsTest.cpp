// The clips in assets/speech as the game reads them, and against the translations: every fixed
// utterance of every language has its own clip (what `scripts/speech-clips --check` also says).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/tts/ClipBank.h"
#include "tools/speech/ClipRendering.h"

namespace td {
namespace {

namespace fs = std::filesystem;

const fs::path Speech = fs::path(TD_ASSETS_DIR) / "speech";

// Puts SDL on its dummy audio driver for the length of a test, so that no sound device is needed.
// The variable belongs to the whole process, so the destructor puts the earlier state back for the
// tests that follow.
class ShippedClipsTest : public testing::Test {
protected:
    ShippedClipsTest() {
        // Copied into a string, because the pointer from getenv may no longer be valid once setenv
        // has run.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) _oldDriver = old;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~ShippedClipsTest() override {
        // An empty optional means the variable was not set at all, which is restored by removing
        // it and not by setting it to an empty text.
        if (_oldDriver) setenv("SDL_AUDIODRIVER", _oldDriver->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::optional<std::string> _oldDriver;
};

TEST_F(ShippedClipsTest, EachLanguageListsReadableClipsForTheNumbers) {
    if (!fs::is_directory(Speech)) GTEST_SKIP() << "no clips rendered yet";
    // Made before the bank, so that warnings logged while the bank is being constructed count in
    // the final check as well.
    LogCapture log;
    ClipBank bank(Speech);
    int languages = 0;
    for (const auto& folder : fs::directory_iterator(Speech)) {
        if (!folder.is_directory()) continue;
        const std::string language = folder.path().filename().string();
        SCOPED_TRACE(language);
        ++languages;
        std::ifstream file(folder.path() / std::string(ClipBank::IndexFileName));
        // With exceptions off, a missing or malformed index gives a discarded value. That is not
        // an object, so the assertion below reports it under the language's name.
        const auto index = nlohmann::json::parse(file, nullptr, false);
        ASSERT_TRUE(index.is_object());
        for (const auto& [text, name] : index.items()) {
            ASSERT_TRUE(name.is_string()) << text;
            // The file name must be the one derived from the text, so an index entry pointing at
            // another utterance's clip fails even if that file exists.
            EXPECT_EQ(name.get<std::string>(), ClipBank::FileNameFor(text)) << text;
            EXPECT_TRUE(fs::is_regular_file(folder.path() / name.get<std::string>())) << text;
        }
        for (int number = 0; number <= 100; ++number) EXPECT_TRUE(bank.Find(language, std::to_string(number)));
        // All 101 numbers are looked up above, but only these three are fetched as clips and
        // measured.
        for (const char* text : {"0", "7", "100"}) {
            auto clip = bank.Clip(language, text);
            ASSERT_NE(clip, nullptr) << text;
            EXPECT_GT(clip->Duration(), 0.15) << text;
            EXPECT_LT(clip->Duration(), 3.0) << text;
        }
    }
    // Without this, a speech folder holding no language folders would pass, as the loop would
    // check nothing.
    EXPECT_GE(languages, 1);
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

// A file that cannot be opened gives an empty string, which the caller's check for empty bytes
// turns into a failure. Binary mode keeps the bytes unchanged.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(ShippedClipsAgainstTranslationsTest, EveryFixedUtteranceHasAClipOfItsOwnLanguage) {
    std::set<std::string> translated;
    // A clip's bytes -> where it was first seen: the same sound in two languages is a copy by mistake.
    std::map<std::string, std::string> seen;
    for (const auto& entry : fs::directory_iterator(fs::path(TD_ASSETS_DIR) / "localization")) {
        if (entry.path().extension() != ".po") continue;
        const PoParseResult po = ParsePo(ReadBytes(entry.path()));
        // The language comes from the catalogue's own header and not from its file name, and it
        // then names the clip folder to look in.
        const std::string language = Localization::LanguageFromLocale(po.language);
        SCOPED_TRACE(language);
        ASSERT_FALSE(language.empty()) << entry.path();
        translated.insert(language);
        std::ifstream file(Speech / language / std::string(ClipBank::IndexFileName));
        const auto index = nlohmann::json::parse(file, nullptr, false);
        ASSERT_TRUE(index.is_object()) << "no clips for " << language << ": run scripts/speech-clips";
        for (const auto& text : FixedUtterances(po)) {
            const auto name = index.find(text);
            // Reports and goes on, so that one run lists all the missing clips and not just the
            // first.
            if (name == index.end() || !name->is_string()) {
                ADD_FAILURE() << "no clip for '" << text << "'";
                continue;
            }
            const std::string bytes = ReadBytes(Speech / language / name->get<std::string>());
            EXPECT_FALSE(bytes.empty()) << text;
            // emplace keeps the earlier entry when the bytes are already known, so first names the
            // place they were first seen. Equal clips within one language are accepted. The space
            // after the language makes the prefix test compare whole codes: "fr " does not match
            // an entry starting with "frr ".
            const auto [first, fresh] = seen.emplace(bytes, language + " '" + text + "'");
            if (!fresh && !first->second.starts_with(language + " "))
                ADD_FAILURE() << "'" << text << "' sounds exactly like " << first->second;
        }
    }
    EXPECT_GE(translated.size(), 12u);
    // The opposite direction: a clip folder left behind after its language lost its translations
    // is reported too.
    for (const auto& folder : fs::directory_iterator(Speech))
        EXPECT_TRUE(translated.count(folder.path().filename().string()))
            << folder.path().filename() << " holds clips of a language with no translations";
}

}  // namespace
}  // namespace td
