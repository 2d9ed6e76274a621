/*
 * Checks how text is split into lines for a popup, given a width in letters and a limit on the
 * number of lines. The table covers balance between lines, overlong words, and scripts whose
 * letters take several bytes or have no spaces. A second test joins the lines again to show that
 * no word is lost or moved.
 */
#include "engine/ui/PopupKit.h"

#include <gtest/gtest.h>

namespace td::testing {
namespace {

TEST(WrapTextTest, BreaksIntoEvenLinesWithinTheWidth) {
    struct Case {
        const char* name;
        std::string text;
        size_t maxChars, maxLines;
        std::vector<std::string> lines;
    };
    // In the even-lines row, filling the first line up to 16 would give 15 letters and then 3; the
    // expected split is 11 and 7. The ten Chinese characters count as 20 letters, so a width of 12
    // needs two lines of 10. In the closing-mark row the second character moves down to stay with
    // its comma.
    const Case cases[] = {
        {"fits on one line", "Laughing together is learning too.", 40, 3, {"Laughing together is learning too."}},
        {"empty", "   ", 40, 3, {}},
        {"two even lines, not a long and a short one", "aaa bbb ccc ddd eee", 16, 3, {"aaa bbb ccc", "ddd eee"}},
        {"a word longer than the line stands alone", "a bbbbbbbbbbbb c", 5, 3, {"a", "bbbbbbbbbbbb", "c"}},
        {"too many lines: the last takes the rest", "aa bb cc dd ee", 2, 3, {"aa", "bb", "cc dd ee"}},
        {"runs of spaces count once", "aa   bb", 10, 2, {"aa bb"}},
        // Cyrillic letters are two bytes each: the width counts letters, not bytes.
        {"letters, not bytes", "Ваш ребёнок", 11, 2, {"Ваш ребёнок"}},
        // Chinese has no spaces: a line breaks between characters, each as wide as two letters.
        {"Chinese breaks between characters", "谢谢您陪孩子一起玩。", 12, 3, {"谢谢您陪孩", "子一起玩。"}},
        {"a closing mark never starts a line", "一二，三四", 4, 3, {"一", "二，", "三四"}},
        {"spaces around a Latin word stay", "您喜欢 Tumbledew 吗？", 40, 2, {"您喜欢 Tumbledew 吗？"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WrapText(c.text, c.maxChars, c.maxLines), c.lines);
    }
}

TEST(WrapTextTest, EveryWordSurvivesInOrder) {
    const std::string text = "Mistakes are part of learning, for little ones and grown-ups alike.";
    // The text has 67 characters, so at widths 8 and 20 three lines cannot hold it. The line limit
    // then wins and the last line runs over, rather than words being dropped.
    for (size_t width : {8u, 20u, 33u, 40u, 80u}) {
        SCOPED_TRACE(width);
        const auto lines = WrapText(text, width, 3);
        std::string joined;
        for (const auto& line : lines) joined += (joined.empty() ? "" : " ") + line;
        EXPECT_EQ(joined, text);
        EXPECT_LE(lines.size(), 3u);
    }
}

}  // namespace
}  // namespace td::testing
