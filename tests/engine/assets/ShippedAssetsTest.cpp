// Checks the assets folder as shipped: the manifest, the pieces and the pictures agree.
#include <gtest/gtest.h>

#include "engine/scene/Ui.h"

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/assets/AssetManifest.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/ImageDecoder.h"
#include "engine/assets/ScenePiece.h"
#include "engine/core/Log.h"

namespace td {
namespace {

const std::string kAssets = TD_ASSETS_DIR;

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string, not a failure, so the problem only shows when the caller parses the text.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Uses EXPECT because ASSERT can't be used in a function that returns a value. After a failure the
// caller still gets an image, so it must check the size before relying on the pixels. Decoding is
// skipped when reading fails.
ImageData Picture(const std::string& file) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    ImageData image;
    EXPECT_TRUE(ReadFileBytes(kAssets + "/pictures/" + file, bytes, error) && DecodeImage(bytes, image, error))
        << file << ": " << error;
    return image;
}

// Pixels are stored row by row, four bytes each with alpha last: in a picture 10 wide, (3, 2) is
// byte (2 * 10 + 3) * 4 + 3 = 95. There is no bounds check, so x and y must lie inside the
// picture.
std::uint8_t Alpha(const ImageData& image, int x, int y) {
    return image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + 3];
}

// Adds up alpha values, not pixels, so a soft edge pixel of 51 weighs a fifth of a solid 255. The
// result is meant for ratios between pictures.
size_t OpaqueArea(const ImageData& image) {
    size_t area = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) area += Alpha(image, x, y);
    return area;
}

class ShippedAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto loaded = AssetManifest::Load(kAssets + "/manifest.json", error);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // manifest without checking it again.
        ASSERT_TRUE(loaded) << error;
        manifest = std::move(*loaded);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << "every manifest entry is good";
    }

    // An unknown key or an entry of another type returns null without recording a failure, so
    // callers must assert on the result. Only a piece that fails to parse is reported here.
    std::shared_ptr<ScenePiece> Piece(const std::string& key) {
        const AssetEntry* entry = manifest.Find(key);
        if (!entry || entry->type != AssetType::Piece) return nullptr;
        std::string error;
        auto piece = ScenePiece::Parse(ReadText(kAssets + "/" + entry->file), error);
        EXPECT_TRUE(piece) << key << ": " << error;
        return piece;
    }

    // Built before SetUp runs, so it catches warnings from loading the manifest as well as those
    // from the test body.
    LogCapture log;
    AssetManifest manifest;
};

// Checks both directions: each listed picture and each piece file needs a manifest entry, and each
// entry needs a file on disk.
TEST_F(ShippedAssetsTest, TheManifestListsEveryPictureAndEveryPieceFile) {
    auto index = nlohmann::json::parse(ReadText(kAssets + "/pictures/index.json"));
    for (const auto& picture : index["pictures"]) {
        const std::string key = picture["key"];
        SCOPED_TRACE(key);
        const AssetEntry* entry = manifest.Find(key);
        ASSERT_NE(entry, nullptr) << "run tools/assets/make_manifest.py";
        EXPECT_EQ(entry->type, AssetType::Sprite);
        EXPECT_EQ(entry->file, "pictures/" + picture["file"].get<std::string>());
        for (const auto& label : picture["labels"]) EXPECT_TRUE(entry->HasLabel(label.get<std::string>()));
    }
    for (const auto& file : std::filesystem::directory_iterator(kAssets + "/pieces")) {
        if (file.path().extension() != ".json") continue;
        SCOPED_TRACE(file.path().filename().string());
        // The file name without its extension is the key, so d1_fp.json must be listed as d1_fp.
        // Subfolders are not searched.
        const AssetEntry* entry = manifest.Find(file.path().stem().string());
        ASSERT_NE(entry, nullptr) << "run tools/assets/make_manifest.py";
        EXPECT_EQ(entry->type, AssetType::Piece);
    }
    for (const auto& entry : manifest.Entries())
        EXPECT_TRUE(std::filesystem::is_regular_file(kAssets + "/" + entry.file)) << entry.key;
}

TEST_F(ShippedAssetsTest, EveryPieceParsesAndNamesOnlyPicturesThatExist) {
    size_t pieces = 0;
    for (const auto& entry : manifest.Entries()) {
        if (entry.type != AssetType::Piece) continue;
        SCOPED_TRACE(entry.key);
        ++pieces;
        auto piece = Piece(entry.key);
        ASSERT_TRUE(piece);
        // The root node's name has to equal the key, so a renamed piece file needs its JSON
        // changed too.
        EXPECT_EQ(piece->Name(), entry.key);
        for (const auto& key : piece->SpriteKeys()) {
            const AssetEntry* sprite = manifest.Find(key);
            ASSERT_NE(sprite, nullptr) << key;
            EXPECT_EQ(sprite->type, AssetType::Sprite) << key;
        }
    }
    // An exact total, 104, so adding or dropping a piece means changing this line. It also keeps
    // the test from passing on a manifest with no pieces.
    EXPECT_EQ(pieces, 36u + 12u + 56u);
}

// The node at a '/'-separated path below the piece's root, or null.
const PieceNode* Below(const PieceNode& root, std::string_view path) {
    const PieceNode* at = &root;
    // Takes one name per round: "FlipLeft/Full" looks for FlipLeft, leaves "Full", finds no
    // further slash and then empties the path, which ends the loop. A missing name sets the
    // pointer to null and ends it as well, while an empty path gives the root. The result points
    // into the piece's tree, so the piece must stay alive.
    while (at && !path.empty()) {
        auto slash = path.find('/');
        auto name = path.substr(0, slash);
        const PieceNode* next = nullptr;
        for (const auto& child : at->children)
            if (child.name == name) next = &child;
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return at;
}

TEST_F(ShippedAssetsTest, TheZonePiecesHoldTheCatalogsPictures) {
    struct Case {
        const char* piece;
        const char* path;
        const char* image;
    };
    // The pictures are spelled out because a piece's name doesn't reveal its food: d2_fp shows
    // food_10 and d12_fp shows food_3.
    const Case cases[] = {
        {"d1_fp", "FlipLeft/Full", "food_1"},         {"d2_fp", "FlipLeft/Full", "food_10"},
        {"d12_fp", "FlipLeft/Full", "food_3"},        {"africa_2_fp", "FlipLeft/Full", "food_11"},
        {"farm_7_fp", "FlipLeft/Full", "food_7"},     {"d2_hp", "FlipLeft/House", "h3"},
        {"d5_hp", "FlipLeft/House", "h1"},            {"d3_hp", "FlipLeft/House", "h2"},
        {"farm_3_halfp", "Half_L", "farm_3_half_l"},  {"farm_3_halfp", "Half_R", "farm_3_half_r"},
        {"shape_10_halfp", "Half_L", "shape_0_half_l"}, {"digit_0_halfp", "Half_R", "digit_0_half_r"},
        {"farm_3_halfp", "Full", "farm_3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.piece) + "/" + c.path);
        auto piece = Piece(c.piece);
        ASSERT_TRUE(piece);
        const PieceNode* node = Below(piece->Root(), c.path);
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(node->ui.has_value());
        EXPECT_EQ(node->ui->image, c.image);
    }
    for (const char* name : {"d1_fp", "farm_2_fp"}) {
        auto piece = Piece(name);
        ASSERT_TRUE(piece);
        EXPECT_NE(Below(piece->Root(), "FlipLeft/Full/Shadow"), nullptr) << name;
        EXPECT_NE(Below(piece->Root(), "FlipLeft/Full/Solved"), nullptr) << name;
    }
    EXPECT_EQ(manifest.Find("africa_1_hp"), nullptr) << "houses are for the dinosaurs only";
    EXPECT_EQ(manifest.Find("digit_1_fp"), nullptr) << "digits eat nothing";
}

TEST_F(ShippedAssetsTest, TheTwoHalvesMeetInTheMiddleAndRebuildTheWholePicture) {
    FrameScheduler scheduler;
    FileAssetStore store(kAssets, scheduler);
    for (const char* key : {"d4_halfp", "shape_10_halfp", "d2_halfp", "shape_2_halfp"}) {
        SCOPED_TRACE(key);
        auto piece = Piece(key);
        ASSERT_TRUE(piece);
        // Loaded before instantiating, because the tree is built from the store's cached sprites
        // and the test ends by requiring that nothing was warned about.
        for (const auto& sprite : piece->SpriteKeys()) ASSERT_TRUE(store.LoadSpriteNow(sprite));
        Node scene;
        auto& canvasNode = scene.CreateChild("Canvas");
        auto& canvas = canvasNode.AddComponent<Canvas>();
        canvasNode.AddComponent<RectTransform>();
        Node& root = piece->Instantiate(canvasNode, store.CachedSprites());
        // Computes the rectangles that rectOf reads, so it has to run after the piece is attached
        // under the canvas and before the first read.
        LayoutCanvases(scene, canvas.referenceResolution);
        auto rectOf = [&](const char* name) { return root.Find(name)->RequireComponent<RectTransform>().rect; };
        Rect left = rectOf("Half_L"), right = rectOf("Half_R"), full = rectOf("Full");
        // If the left half starts at 10 and is 40 wide, the right one must start at 50; the outer
        // edges must then match the full picture's.
        EXPECT_NEAR(left.x + left.w, right.x, 1e-3f) << "no gap, no overlap";
        EXPECT_NEAR(left.x, full.x, 1e-3f);
        EXPECT_NEAR(right.x + right.w, full.x + full.w, 1e-3f);
        EXPECT_NEAR(left.y, full.y, 1e-3f);
        EXPECT_NEAR(left.h, full.h, 1e-3f);
        // The seam sits where the picture was cut, so neither half is squeezed.
        const Texture& leftPicture = *store.CachedSprites()(Below(piece->Root(), "Half_L")->ui->image)->texture;
        // The sprite pointer returned by the lookup is a temporary, so these texture references
        // rely on the store still holding the sprites.
        const Texture& fullPicture = *store.CachedSprites()(Below(piece->Root(), "Full")->ui->image)->texture;
        // Compares shares of the width, so layout units and pixels needn't agree: a left file 60
        // pixels wide from a 100 pixel picture must fill 0.6 of the full rectangle. The cast
        // avoids integer division.
        EXPECT_NEAR(left.w / full.w, static_cast<float>(leftPicture.Width()) / fullPicture.Width(), 1e-3f);
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

// A half cut through the box's middle can be only a tail, a sliver of moon or the foot of a "1".
TEST_F(ShippedAssetsTest, EachHalfKeepsItsShareOfThePicture) {
    auto index = nlohmann::json::parse(ReadText(kAssets + "/pictures/index.json"));
    std::map<std::string, std::pair<std::string, std::string>> halvesOf;
    for (const auto& picture : index["pictures"])
        if (picture.contains("half_of")) {
            // The first half seen creates the pair and the second completes it, so their order in
            // the index doesn't matter.
            auto& pair = halvesOf[picture["half_of"].get<std::string>()];
            (picture["side"] == "left" ? pair.first : pair.second) = picture["file"].get<std::string>();
        }
    ASSERT_EQ(halvesOf.size(), 56u);
    for (const char* key : {"d2", "shape_10", "digit_1", "africa_4", "digit_4"}) {
        SCOPED_TRACE(key);
        // Checked first because operator[] would quietly insert a pair of empty file names for an
        // unknown key.
        ASSERT_TRUE(halvesOf.contains(key));
        const double left = static_cast<double>(OpaqueArea(Picture(halvesOf[key].first)));
        const double right = static_cast<double>(OpaqueArea(Picture(halvesOf[key].second)));
        // Together the two checks keep each half between 40 and 60 percent of the summed alpha: 45
        // to 55 passes, 35 to 65 fails. Two fully transparent halves give NaN, which fails both.
        EXPECT_GE(left / (left + right), 0.4);
        EXPECT_GE(right / (left + right), 0.4);
    }
}

// Drawn to fill a tile, a picture keeps clear of the tile's edge; a half only where it meets the other.
TEST_F(ShippedAssetsTest, EveryPictureKeepsClearOfItsEdges) {
    constexpr int Margin = 12;
    auto index = nlohmann::json::parse(ReadText(kAssets + "/pictures/index.json"));
    for (const auto& picture : index["pictures"]) {
        const std::string file = picture["file"];
        // Whole pictures have no "side" and get an empty string, so they are checked on all four
        // edges.
        const std::string side = picture.value("side", "");
        SCOPED_TRACE(file);
        const ImageData image = Picture(file);
        ASSERT_GT(image.width, 0);
        // Each gap starts larger than any visible pixel could give, so the first one found
        // replaces it.
        int left = image.width, right = image.width, top = image.height, bottom = image.height;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (Alpha(image, x, y) > 0) {
                    left = std::min(left, x);
                    // Counts the empty columns to the right: at width 100, a last visible column
                    // of 87 leaves 12 and passes, while 88 leaves 11 and fails. Even the faintest
                    // alpha above zero counts as visible.
                    right = std::min(right, image.width - 1 - x);
                    top = std::min(top, y);
                    bottom = std::min(bottom, image.height - 1 - y);
                }
        // A right half meets its partner at its left edge, so only that gap is waived; the next
        // check does the same for a left half.
        if (side != "right") {
            EXPECT_GE(left, Margin);
        }
        if (side != "left") {
            EXPECT_GE(right, Margin);
        }
        EXPECT_GE(top, Margin);
        EXPECT_GE(bottom, Margin);
    }
}

}  // namespace
}  // namespace td
