// The digits and shapes as shipped, on the board they are played on: a Halves zone shows its half
// untinted, so the picture itself must stand out from the pale pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/assets/ImageDecoder.h"
#include "games/puzzle/views/PuzzleScreen.h"

namespace td {
namespace {

const std::string kAssets = TD_ASSETS_DIR;

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double Luminance(double r, double g, double b) { return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b); }

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct Reading {
    double outlined = 0;  // share of the picture that stands out from the tile (contrast 3:1 or more)
    double light = 0;     // share that is light, so a tint shows as its colour
};

// The picture drawn over a zone's pad, which lies over the board's colour at that height.
Reading ReadOn(const ImageData& image, const Color& board) {
    const Color& pad = PuzzleScreen::PadColor;
    const double tile[3] = {pad.r * pad.a + board.r * (1 - pad.a), pad.g * pad.a + board.g * (1 - pad.a),
                            pad.b * pad.a + board.b * (1 - pad.a)};
    const double tileLuminance = Luminance(tile[0], tile[1], tile[2]);
    size_t opaque = 0, outlined = 0, light = 0;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const double a = image.rgba[i + 3] / 255.0;
        if (a < 0.5) continue;
        ++opaque;
        double own[3], seen[3];
        for (int k = 0; k < 3; ++k) {
            own[k] = image.rgba[i + k] / 255.0;
            seen[k] = own[k] * a + tile[k] * (1 - a);
        }
        if (Contrast(Luminance(seen[0], seen[1], seen[2]), tileLuminance) >= 3) ++outlined;
        if (Luminance(own[0], own[1], own[2]) >= 0.8) ++light;
    }
    if (opaque == 0) return {};
    return {static_cast<double>(outlined) / opaque, static_cast<double>(light) / opaque};
}

TEST(PlainPicturesTest, EveryDigitAndShapeHalfIsOutlinedAndLightOnThePalestTile) {
    std::ifstream in(kAssets + "/pictures/index.json");
    const auto index = nlohmann::json::parse(in);
    size_t halves = 0;
    for (const auto& picture : index["pictures"]) {
        if (!picture.contains("half_of")) continue;
        const auto& labels = picture["labels"];
        if (std::find(labels.begin(), labels.end(), "digits") == labels.end() &&
            std::find(labels.begin(), labels.end(), "shapes") == labels.end())
            continue;
        const std::string file = picture["file"];
        SCOPED_TRACE(file);
        ++halves;
        std::vector<std::uint8_t> bytes;
        std::string error;
        ImageData image;
        ASSERT_TRUE(ReadFileBytes(kAssets + "/pictures/" + file, bytes, error) && DecodeImage(bytes, image, error))
            << error;
        for (const Color& board : {PuzzleScreen::SkyTop, PuzzleScreen::MeadowBottom}) {
            const Reading reading = ReadOn(image, board);
            EXPECT_GE(reading.outlined, 0.2) << "a pale outline vanishes on the pad";
            EXPECT_GE(reading.light, 0.3) << "a dark fill would hide the tint in the other games";
        }
    }
    EXPECT_EQ(halves, 2u * 20);
}

}  // namespace
}  // namespace td
