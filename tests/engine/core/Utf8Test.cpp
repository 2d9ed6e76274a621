/*
 * Checks decoding of UTF-8, encoding back to it and the detection of Chinese text, each through a
 * table whose rows are traced so that a failure names its row. Broken bytes matter in both tests:
 * they decode to U+FFFD and do not count as Chinese.
 */
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace td {
namespace {

TEST(Utf8Test, DecodesAndEncodesBackWithBrokenBytesAsReplacements) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string decoded;
    };
    // Replacement goes byte by byte: "a\xE4\xB8" lacks the third byte of its sequence and gives
    // two U+FFFD after the "a", not one.
    const Case cases[] = {
        {"ASCII", "Cow", U"Cow"},
        {"two, three and four bytes", "ç中😀", U"ç中😀"},
        {"a sequence cut off at the end", std::string("a\xE4\xB8"), U"a\uFFFD\uFFFD"},
        {"a stray continuation byte", std::string("\x80z"), U"\uFFFDz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeUtf8(c.bytes), c.decoded);
    }
    std::string again;
    for (char32_t c : std::u32string_view(U"ç中😀")) again += EncodeUtf8(c);
    EXPECT_EQ(again, "ç中😀");
}

TEST(Utf8Test, TellsChineseTextFromEveryOtherScriptWeShow) {
    struct Case {
        const char* text;
        bool cjk;
    };
    // The full-width "！" counts although it is no ideograph, while the dash and the ellipsis do
    // not.
    const Case cases[] = {
        {"Einstellungen", false}, {"Українська", false}, {"Türkçe — ", false}, {"Kącik…", false},
        {"设置", true},           {"您喜欢 Tumbledew 吗？", true}, {"！", true}, {"a\xE4\xB8", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HasCjk(c.text), c.cjk);
    }
}

}  // namespace
}  // namespace td
