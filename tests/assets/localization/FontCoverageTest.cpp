// Every text of every translation, drawn by the font the renderer picks for it, has each of its
// characters in that font: no boxes where letters should be. A new Chinese term needs
// scripts/cjk-font run again; this test is what says so.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Utf8.h"
#include "engine/localization/PoParser.h"

namespace td {
namespace {

namespace fs = std::filesystem;

const fs::path Assets(TD_ASSETS_DIR);

class FontCoverageTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    void TearDown() override { TTF_Quit(); }
};

TEST_F(FontCoverageTest, EveryCharacterShownIsInTheFontThatDrawsIt) {
    for (const char* weight : {"Regular", "Bold"}) {
        SCOPED_TRACE(weight);
        TTF_Font* latin = TTF_OpenFont((Assets / fmt::format("fonts/Andika-{}.ttf", weight)).c_str(), 24);
        TTF_Font* cjk = TTF_OpenFont((Assets / fmt::format("fonts/NotoSansSC-{}.otf", weight)).c_str(), 24);
        ASSERT_NE(latin, nullptr) << TTF_GetError();
        ASSERT_NE(cjk, nullptr) << TTF_GetError();
        int files = 0;
        for (const auto& entry : fs::directory_iterator(Assets / "localization")) {
            if (entry.path().extension() != ".po") continue;
            ++files;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            for (const auto& [term, shown] : ParsePo(text.str()).entries) {
                TTF_Font* font = HasCjk(shown) ? cjk : latin;
                for (char32_t c : DecodeUtf8(shown))
                    EXPECT_TRUE(TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)))
                        << entry.path().filename().string() << " " << term << ": U+" << std::hex
                        << static_cast<unsigned>(c) << " in '" << shown << "'";
            }
        }
        EXPECT_GE(files, 12);
        TTF_CloseFont(latin);
        TTF_CloseFont(cjk);
    }
}

}  // namespace
}  // namespace td
