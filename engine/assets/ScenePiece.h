#pragma once
// A scene piece: a node tree kept as data and built into the scene on demand. Its JSON:
//   {"name":"d1_fp","children":[{"name":"Food","sprite":"food_1","position":[0,-0.5],"scale":[1,1],
//     "rotation":0,"size":[1.5,1.5],"sortingOrder":2,"active":true,"children":[...]}]}
// A UI node may carry "ui":{"anchorMin":[..],"anchorMax":[..],"pivot":[..],"anchoredPosition":[..],
// "sizeDelta":[..],"image":"key"}. Every field but "name" may be left out.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Node.h"

namespace td {

struct PieceUi {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};
    std::string image;  // empty: no Image component
};

struct PieceNode {
    std::string name = "Node";
    std::string sprite;  // empty: no SpriteRenderer
    Vec3 position;
    Vec2 scale{1, 1};
    float rotation = 0;
    std::optional<Vec2> size;
    int sortingOrder = 0;
    bool active = true;
    std::optional<PieceUi> ui;
    std::vector<PieceNode> children;
};

using SpriteLookup = std::function<std::shared_ptr<Sprite>(const std::string&)>;

class ScenePiece {
public:
    static constexpr int kMaxDepth = 32;
    static constexpr size_t kMaxNodes = 4096;

    // Never throws; nullptr with error set when the text is not a piece.
    static std::shared_ptr<ScenePiece> Parse(std::string_view json, std::string& error);

    explicit ScenePiece(PieceNode root) : _root(std::move(root)) {}

    const std::string& Name() const { return _root.name; }
    const PieceNode& Root() const { return _root; }
    // Every sprite and image key the piece names, each once, in tree order.
    std::vector<std::string> SpriteKeys() const;

    // Builds the tree under parent and returns its root. A sprite the lookup can't give is warned
    // about and its node made without a picture.
    Node& Instantiate(Node& parent, const SpriteLookup& spriteByKey) const;

private:
    PieceNode _root;
};

}  // namespace td
