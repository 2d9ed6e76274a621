/*
 * Lays out catalog elements and bundle pictures as a grid of labelled tiles, draws it and saves a
 * screenshot. Rows turns the content into tiles, and both GallerySize and RenderGallery call it,
 * so the measured size and the drawn grid agree for the same content. The host's screen should
 * already have the size GallerySize gives, since RenderGallery takes the screen as it finds it.
 */
#include "app/Gallery.h"

#include "content/GameElementProviders.h"
#include "engine/core/Log.h"
#include "engine/platform/EngineHost.h"
#include "engine/scene/Ui.h"

namespace td {

namespace {

constexpr float kTile = 140, kLabel = 22, kGap = 8;
constexpr int kElementsPerRow = 2, kTilesPerElement = 6;

struct Tile {
    std::string key;         // picture to show ("" for an empty tile)
    std::string label;
    bool silhouette = false;
};

// Catalog rows come first, two elements of six tiles each; with an odd count the last row holds
// six tiles.
std::vector<std::vector<Tile>> Rows(const GalleryContent& content) {
    std::vector<std::vector<Tile>> rows;
    auto elements = GameElementProviderMock::BuildCatalog();
    for (size_t i = 0; i < elements.size(); i += kElementsPerRow) {
        std::vector<Tile> row;
        for (size_t j = i; j < std::min(elements.size(), i + kElementsPerRow); ++j) {
            auto& e = elements[j];
            row.push_back({e.Id, e.Id});
            row.push_back({e.Id, e.Id + " shadow", true});
            row.push_back({e.LeftId, e.LeftId});
            row.push_back({e.RightId, e.RightId});
            // An element without food or house still gets an empty tile, which keeps the next
            // element's tiles in their columns.
            row.push_back({e.FoodId, e.FoodId.empty() ? "" : e.FoodId});
            row.push_back({e.HouseId, e.HouseId.empty() ? "" : e.HouseId});
        }
        rows.push_back(row);
    }
    // Each bundle starts on a new row and wraps after 12 tiles: 14 keys give a row of 12 and a row
    // of 2.
    for (auto& [label, keys] : content.bundles) {
        std::vector<Tile> row;
        for (auto& key : keys) {
            row.push_back({key, key});
            if (row.size() == kElementsPerRow * kTilesPerElement) {
                rows.push_back(row);
                row.clear();
            }
        }
        // A bundle of exactly 12 keys was already flushed in the loop; without this test it would
        // add an empty row.
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

}  // namespace

Vec2 GallerySize(const GalleryContent& content) {
    auto rows = Rows(content);
    // The extra kGap closes the far edge: 12 * 148 + 8 = 1784 wide, and three rows give 3 * 170 +
    // 8 = 518 high.
    float w = kElementsPerRow * kTilesPerElement * (kTile + kGap) + kGap;
    float h = static_cast<float>(rows.size()) * (kTile + kLabel + kGap) + kGap;
    return {w, h};
}

bool RenderGallery(EngineHost& host, const GalleryContent& content, const std::string& path) {
    Node& canvasNode = host.Root().CreateChild("Gallery");
    auto& canvas = canvasNode.AddComponent<Canvas>();
    canvas.referenceResolution = host.ScreenSize();
    canvasNode.AddComponent<RectTransform>();
    auto& background = canvasNode.CreateChild("Background");
    background.AddComponent<RectTransform>().StretchToParent();
    background.AddComponent<Image>().color = {0.93f, 0.95f, 0.98f, 1};

    bool complete = true;
    auto rows = Rows(content);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const Tile& tile = rows[r][c];
            float x = kGap + static_cast<float>(c) * (kTile + kGap);
            float y = kGap + static_cast<float>(r) * (kTile + kLabel + kGap);
            // With anchors and pivot at (0, 0), a Rect's x and y are plain offsets from the
            // canvas's own (0, 0) corner.
            auto place = [&](Node& n, Rect rect) {
                auto& rt = n.AddComponent<RectTransform>();
                rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
                rt.anchoredPosition = {rect.x, rect.y};
                rt.sizeDelta = {rect.w, rect.h};
            };
            auto& card = canvasNode.CreateChild(tile.label);
            place(card, {x, y, kTile, kTile + kLabel});
            // Columns 0 to 5 are white and 6 to 11 tinted, which tells a row's two elements apart.
            card.AddComponent<Image>().color = c / kTilesPerElement % 2 == 0 ? Color{1, 1, 1, 1} : Color{0.97f, 0.97f, 1, 1};
            // An intentionally empty tile keeps its bare card and does not count as a missing
            // picture.
            if (tile.key.empty()) continue;
            auto sprite = content.spriteByKey(tile.key);
            if (!sprite) {
                Log::Error("Gallery: no picture for '{}'", tile.key);
                // Carries on after a miss, so one run logs every missing key.
                complete = false;
                continue;
            }
            auto& picture = canvasNode.CreateChild(tile.key);
            place(picture, {x + 6, y + 4, kTile - 12, kTile - 8});
            auto& image = picture.AddComponent<Image>();
            image.sprite = sprite;
            image.preserveAspect = true;
            // The shadow tile reuses the element's own sprite, coloured black at about 75%
            // opacity.
            if (tile.silhouette) image.color = {0, 0, 0, 190.0f / 255};
            auto& label = canvasNode.CreateChild("label");
            place(label, {x + 2, y + kTile - 2, kTile - 4, kLabel});
            auto& text = label.AddComponent<Text>();
            text.text = tile.label;
            text.fontSize = 17;
            text.bold = false;
        }
    }
    host.Render().Draw(host.Root(), host.ScreenSize());
    bool saved = host.Screenshot(path);
    // The sheet is saved even when pictures are missing, so false does not mean there is no file.
    return saved && complete;
}

}  // namespace td
