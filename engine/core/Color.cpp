/*
 * Turns a hex colour text into four floats from 0 to 1, two digits to a component.
 */
#include "engine/core/Color.h"

namespace td {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Color> ParseHtmlColor(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    float components[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        int hi = HexDigit(text[1 + 2 * i]);
        int lo = HexDigit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // In "#FF8000" the pair 80 gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502; alpha
        // keeps its starting 1.
        components[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{components[0], components[1], components[2], components[3]};
}

}  // namespace td
