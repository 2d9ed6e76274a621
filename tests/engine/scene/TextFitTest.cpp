// Labels in a fixed box: smaller first, then more lines, and an ellipsis only at the floor.
#include <gtest/gtest.h>

#include "engine/scene/TextFit.h"

namespace td {
namespace {

// Half the font size a letter (the ellipsis too), a whole one a Chinese character; 1.2 sizes tall.
Vec2 Measure(std::string_view line, float size) {
    float width = 0;
    for (size_t i = 0; i < line.size();) {
        const auto lead = static_cast<unsigned char>(line[i]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const bool chinese = length == 3 && lead >= 0xE4 && lead <= 0xE9;  // U+4000..U+9FFF
        width += chinese ? size : size / 2;
        i += length;
    }
    return {width, size * 1.2f};
}

std::string WithoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

TEST(TextFitTest, ShrinksThenWrapsThenCutsAtTheFloor) {
    struct Case {
        const char* what;
        const char* text;
        Vec2 box;
        float size, floor;
        int maxLines;
        float expectSize;
        std::vector<std::string> expectLines;
        bool expectCut;
    };
    const Case cases[] = {
        {"fits as it is", "Voice", {200, 50}, 40, 20, 2, 40, {"Voice"}, false},
        {"a smaller size on one line", "Sound effects", {260, 60}, 44, 30, 2, 40, {"Sound effects"}, false},
        {"shrinks before it wraps", "aa bb cc dd ee", {100, 40}, 20, 10, 2, 14, {"aa bb cc dd ee"}, false},
        {"below the floor: two lines", "Bloqueo infantil", {150, 90}, 34, 24, 2, 34, {"Bloqueo", "infantil"}, false},
        {"the lines evened out", "aa bb cc dd ee", {110, 60}, 20, 20, 2, 20, {"aa bb cc", "dd ee"}, false},
        {"Chinese breaks between characters", "再玩十分钟", {100, 100}, 40, 30, 2, 33, {"再玩十", "分钟"}, false},
        {"too short a box for two lines: cut", "Blokada dziecięca", {100, 40}, 30, 20, 2, 20, {"Blokada d…"}, true},
        {"one long word: cut", "Aujourd'hui", {90, 80}, 30, 18, 2, 18, {"Aujourd'h…"}, true},
        {"one line only: cut", "Dix minutes de plus", {100, 90}, 30, 20, 1, 20, {"Dix minut…"}, true},
        {"more lines than the box takes: the last one cut", "aa bb cc dd ee ff", {50, 48}, 20, 20, 3, 20,
         {"aa bb", "cc d…"}, true},
        {"nothing to draw", "", {100, 40}, 30, 20, 2, 30, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FittedText fit = FitText(c.text, c.box, c.size, c.floor, c.maxLines, Measure);
        EXPECT_EQ(fit.fontSize, c.expectSize);
        EXPECT_EQ(fit.lines, c.expectLines);
        EXPECT_EQ(fit.cut, c.expectCut);
        // Whatever the case, every line lies inside the box, and so do the lines together.
        for (const auto& line : fit.lines) EXPECT_LE(Measure(line, fit.fontSize).x, c.box.x) << line;
        EXPECT_LE(static_cast<float>(fit.lines.size()) * fit.fontSize * FitLinePitch, c.box.y);
        EXPECT_GE(fit.fontSize, c.floor);
        if (!fit.cut) {  // and nothing is lost
            std::string all;
            for (const auto& line : fit.lines) all += line;
            EXPECT_EQ(WithoutSpaces(all), WithoutSpaces(c.text));
        }
    }
}

}  // namespace
}  // namespace td
