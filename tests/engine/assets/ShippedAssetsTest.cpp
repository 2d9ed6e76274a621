// Checks the assets folder as shipped: the manifest, the pieces and the pictures agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/assets/AssetManifest.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/assets/ScenePiece.h"
#include "engine/core/Log.h"

namespace td {
namespace {

const std::string kAssets = TD_ASSETS_DIR;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ShippedAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto loaded = AssetManifest::Load(kAssets + "/manifest.json", error);
        ASSERT_TRUE(loaded) << error;
        manifest = std::move(*loaded);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << "every manifest entry is good";
    }

    std::shared_ptr<ScenePiece> Piece(const std::string& key) {
        const AssetEntry* entry = manifest.Find(key);
        if (!entry || entry->type != AssetType::Piece) return nullptr;
        std::string error;
        auto piece = ScenePiece::Parse(ReadText(kAssets + "/" + entry->file), error);
        EXPECT_TRUE(piece) << key << ": " << error;
        return piece;
    }

    LogCapture log;
    AssetManifest manifest;
};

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
        EXPECT_EQ(piece->Name(), entry.key);
        for (const auto& key : piece->SpriteKeys()) {
            const AssetEntry* sprite = manifest.Find(key);
            ASSERT_NE(sprite, nullptr) << key;
            EXPECT_EQ(sprite->type, AssetType::Sprite) << key;
        }
    }
    EXPECT_EQ(pieces, 36u + 12u + 56u);
}

TEST_F(ShippedAssetsTest, TheZonePiecesHoldTheCatalogsPictures) {
    struct Case {
        const char* piece;
        const char* child;
        const char* sprite;
    };
    const Case cases[] = {
        {"d1_fp", "Food", "food_1"},          {"d2_fp", "Food", "food_10"},
        {"d12_fp", "Food", "food_3"},         {"africa_2_fp", "Food", "food_11"},
        {"farm_7_fp", "Food", "food_7"},      {"d2_hp", "House", "h3"},
        {"d5_hp", "House", "h1"},             {"d3_hp", "House", "h2"},
        {"farm_3_halfp", "Left", "farm_3_half_l"}, {"farm_3_halfp", "Right", "farm_3_half_r"},
        {"shape_10_halfp", "Left", "shape_0_half_l"}, {"digit_0_halfp", "Right", "digit_0_half_r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piece);
        auto piece = Piece(c.piece);
        ASSERT_TRUE(piece);
        const PieceNode* child = nullptr;
        for (const auto& node : piece->Root().children)
            if (node.name == c.child) child = &node;
        ASSERT_NE(child, nullptr) << c.child;
        EXPECT_EQ(child->sprite, c.sprite);
    }
    EXPECT_EQ(manifest.Find("africa_1_hp"), nullptr) << "houses are for the dinosaurs only";
    EXPECT_EQ(manifest.Find("digit_1_fp"), nullptr) << "digits eat nothing";
}

TEST_F(ShippedAssetsTest, TheTwoHalvesMeetInTheMiddleAndRebuildTheWholePicture) {
    FrameScheduler scheduler;
    FileAssetStore store(kAssets, scheduler);
    Node scene;
    for (const char* key : {"d4_halfp", "shape_10_halfp"}) {
        SCOPED_TRACE(key);
        auto piece = Piece(key);
        ASSERT_TRUE(piece);
        for (const auto& sprite : piece->SpriteKeys()) ASSERT_TRUE(store.LoadSpriteNow(sprite));
        Node& root = piece->Instantiate(scene, store.CachedSprites());
        auto& left = root.Find("Left")->RequireComponent<SpriteRenderer>();
        auto& right = root.Find("Right")->RequireComponent<SpriteRenderer>();
        auto l = left.WorldCorners(), r = right.WorldCorners();  // bottom-left, bottom-right, top-right, top-left
        EXPECT_NEAR(l[1].x, r[0].x, 1e-5f) << "no gap, no overlap";
        EXPECT_NEAR(l[0].y, r[0].y, 1e-5f);
        EXPECT_NEAR(l[3].y, r[3].y, 1e-5f);
        const float width = r[1].x - l[0].x, height = l[3].y - l[0].y;
        EXPECT_NEAR(width, height, 1e-4f) << "the whole picture is square, as its file";
        EXPECT_NEAR(width, 2.5f, 0.3f) << "a zone is about 2.5 units across";
        EXPECT_NEAR(l[0].x + width / 2, 0, 1e-5f) << "centred on the piece";
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

}  // namespace
}  // namespace td
