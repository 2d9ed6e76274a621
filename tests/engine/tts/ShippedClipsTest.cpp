// The clips in assets/speech as the game reads them. Whether every translation has its clip is
// `scripts/speech-clips --check`: that needs the translations, this needs only the clips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/tts/ClipBank.h"

namespace td {
namespace {

namespace fs = std::filesystem;

const fs::path Speech = fs::path(TD_ASSETS_DIR) / "speech";

class ShippedClipsTest : public testing::Test {
protected:
    ShippedClipsTest() {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) _oldDriver = old;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~ShippedClipsTest() override {
        if (_oldDriver) setenv("SDL_AUDIODRIVER", _oldDriver->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::optional<std::string> _oldDriver;
};

TEST_F(ShippedClipsTest, EachLanguageListsReadableClipsForTheNumbers) {
    if (!fs::is_directory(Speech)) GTEST_SKIP() << "no clips rendered yet";
    LogCapture log;
    ClipBank bank(Speech);
    int languages = 0;
    for (const auto& folder : fs::directory_iterator(Speech)) {
        if (!folder.is_directory()) continue;
        const std::string language = folder.path().filename().string();
        SCOPED_TRACE(language);
        ++languages;
        std::ifstream file(folder.path() / std::string(ClipBank::IndexFileName));
        const auto index = nlohmann::json::parse(file, nullptr, false);
        ASSERT_TRUE(index.is_object());
        for (const auto& [text, name] : index.items()) {
            ASSERT_TRUE(name.is_string()) << text;
            EXPECT_EQ(name.get<std::string>(), ClipBank::FileNameFor(text)) << text;
            EXPECT_TRUE(fs::is_regular_file(folder.path() / name.get<std::string>())) << text;
        }
        for (int number = 0; number <= 100; ++number) EXPECT_TRUE(bank.Find(language, std::to_string(number)));
        for (const char* text : {"0", "7", "100"}) {
            auto clip = bank.Clip(language, text);
            ASSERT_NE(clip, nullptr) << text;
            EXPECT_GT(clip->Duration(), 0.15) << text;
            EXPECT_LT(clip->Duration(), 3.0) << text;
        }
    }
    EXPECT_GE(languages, 1);
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace td
