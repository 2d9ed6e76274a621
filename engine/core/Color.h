#pragma once
#include <optional>
#include <string_view>

namespace td {

// Red, green, blue and alpha, each from 0 to 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
};

// "#RRGGBB" (alpha 1) or "#RRGGBBAA"; nullopt for anything else.
std::optional<Color> ParseHtmlColor(std::string_view text);

}  // namespace td
