#pragma once
// Fitting a label into its box: the font shrinks down to a floor, then the words take more lines
// (up to a maximum), and only what still does not fit at the floor ends in an ellipsis. Pure: the
// caller measures, in the box's units, at whole font sizes (as fonts are opened).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace td {

struct FittedText {
    float fontSize = 0;
    std::vector<std::string> lines;
    bool cut = false;  // the last line ends in an ellipsis
};

// One line's width and height at a font size.
using MeasureLine = std::function<Vec2(std::string_view line, float fontSize)>;

// From one line to the next, in font sizes: tighter than a font's own height, which leaves room
// for marks no label of ours stacks.
constexpr float FitLinePitch = 1.12f;

// The largest whole size from fontSize down to minFontSize at which the text fits the box on one
// line, else on up to maxLines lines (broken at spaces, or between Chinese characters), else the
// floor with the last line cut. An empty text fits as no lines.
FittedText FitText(std::string_view text, Vec2 box, float fontSize, float minFontSize, int maxLines,
                   const MeasureLine& measure);

}  // namespace td
