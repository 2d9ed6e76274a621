/*
 * Parses the JSON of a scene piece into a tree of plain PieceNode data and builds live nodes from
 * that tree. Parse runs one Reader over the document, and the first fault rejects the whole piece.
 * SpriteKeys then names the pictures to load, and Instantiate fetches them through the caller's
 * lookup, so they should be loaded by then. Instantiate leaves the parsed tree unchanged, so one
 * piece can be built many times.
 */
#include "engine/assets/ScenePiece.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Ui.h"

namespace td {

using nlohmann::json;

namespace {

// One Reader serves one parse: `nodes` counts over the whole tree, and `error` keeps the first
// fault because each caller returns as soon as a read fails. The output may be half filled by
// then, and Parse throws it away.
struct Reader {
    size_t nodes = 0;
    std::string error;

    bool Fail(const std::string& path, std::string_view what) {
        error = fmt::format("{}: {}", path, what);
        return false;
    }

    // The range is checked as a double, before narrowing: 1e300 is finite there but doesn't fit a
    // float. Exactly 1e7 still passes. On failure `out` keeps its value.
    bool Number(const json& value, float& out) {
        if (!value.is_number()) return false;
        double d = value.get<double>();
        if (!std::isfinite(d) || std::abs(d) > 1e7) return false;
        out = static_cast<float>(d);
        return true;
    }

    // A missing field is no fault and leaves the default in `out`. The size is checked before the
    // elements are indexed.
    bool ReadVec2(const json& object, const char* field, Vec2& out, const std::string& path) {
        auto it = object.find(field);
        if (it == object.end()) return true;
        if (!it->is_array() || it->size() != 2 || !Number((*it)[0], out.x) || !Number((*it)[1], out.y))
            return Fail(path, fmt::format("\"{}\" is not two numbers", field));
        return true;
    }

    bool ReadUi(const json& object, PieceUi& ui, const std::string& path) {
        if (!object.is_object()) return Fail(path, "\"ui\" is not an object");
        if (!ReadVec2(object, "anchorMin", ui.anchorMin, path) || !ReadVec2(object, "anchorMax", ui.anchorMax, path) ||
            !ReadVec2(object, "pivot", ui.pivot, path) ||
            !ReadVec2(object, "anchoredPosition", ui.anchoredPosition, path) ||
            !ReadVec2(object, "sizeDelta", ui.sizeDelta, path))
            return false;
        if (auto it = object.find("image"); it != object.end()) {
            if (!it->is_string()) return Fail(path, "\"image\" is not a string");
            ui.image = it->get<std::string>();
        }
        return true;
    }

    // Both limits are checked before the node's children are visited, which bounds the recursion
    // whatever the file holds. The root has depth 0, and a depth equal to the limit still passes.
    bool ReadNode(const json& object, PieceNode& node, const std::string& parentPath, int depth) {
        if (depth > ScenePiece::kMaxDepth) return Fail(parentPath, "nested too deeply");
        if (++nodes > ScenePiece::kMaxNodes) return Fail(parentPath, "too many nodes");
        if (!object.is_object()) return Fail(parentPath, "a node is not an object");

        auto name = object.find("name");
        if (name == object.end() || !name->is_string() || name->get_ref<const std::string&>().empty() ||
            name->get_ref<const std::string&>().find('/') != std::string::npos)
            return Fail(parentPath, "a node has no \"name\" (a non-empty string without '/')");
        node.name = name->get<std::string>();
        // Names the node in error texts: "Corner" under "Board" becomes "Board/Corner", which is
        // unambiguous because names can't contain '/'.
        const std::string path = parentPath.empty() ? node.name : parentPath + "/" + node.name;

        if (auto it = object.find("sprite"); it != object.end()) {
            if (!it->is_string()) return Fail(path, "\"sprite\" is not a string");
            node.sprite = it->get<std::string>();
        }
        if (auto it = object.find("position"); it != object.end()) {
            // The third number is optional; with two, z keeps its default.
            bool ok = it->is_array() && (it->size() == 2 || it->size() == 3) && Number((*it)[0], node.position.x) &&
                      Number((*it)[1], node.position.y) && (it->size() == 2 || Number((*it)[2], node.position.z));
            if (!ok) return Fail(path, "\"position\" is not two or three numbers");
        }
        if (!ReadVec2(object, "scale", node.scale, path)) return false;
        if (auto it = object.find("rotation"); it != object.end() && !Number(*it, node.rotation))
            return Fail(path, "\"rotation\" is not a number");
        if (object.contains("size")) {
            // Read into a local first, so node.size is set only when the field is there and valid.
            Vec2 size;
            if (!ReadVec2(object, "size", size, path)) return false;
            node.size = size;
        }
        if (auto it = object.find("sortingOrder"); it != object.end()) {
            // A number written as 1.0 is refused as well, since the JSON library reads it as
            // floating point. The type test comes first, so the range is compared on whole numbers
            // only.
            if (!it->is_number_integer() || it->get<std::int64_t>() < -32768 || it->get<std::int64_t>() > 32767)
                return Fail(path, "\"sortingOrder\" is not a small whole number");
            node.sortingOrder = static_cast<int>(it->get<std::int64_t>());
        }
        if (auto it = object.find("active"); it != object.end()) {
            if (!it->is_boolean()) return Fail(path, "\"active\" is not true or false");
            node.active = it->get<bool>();
        }
        if (auto it = object.find("ui"); it != object.end()) {
            PieceUi ui;
            if (!ReadUi(*it, ui, path)) return false;
            node.ui = std::move(ui);
        }
        if (auto it = object.find("children"); it != object.end()) {
            if (!it->is_array()) return Fail(path, "\"children\" is not a list");
            node.children.reserve(it->size());
            for (const auto& child : *it) {
                node.children.emplace_back();
                // The reference to the new child stays valid during the call, because the
                // recursion adds only to that child's own list.
                if (!ReadNode(child, node.children.back(), path, depth + 1)) return false;
            }
        }
        return true;
    }
};

// Walks the tree parent first and keeps the order of first appearance. A node with sprite "a" and
// image "b" and a child with sprite "a" gives a, b.
void CollectKeys(const PieceNode& node, std::vector<std::string>& keys) {
    auto add = [&](const std::string& key) {
        if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    };
    add(node.sprite);
    if (node.ui) add(node.ui->image);
    for (const auto& child : node.children) CollectKeys(child, keys);
}

// An empty lookup counts as nothing loaded. The result may be null, and the node is built all the
// same, without a picture.
std::shared_ptr<Sprite> Resolve(const SpriteLookup& lookup, const std::string& key, const std::string& pieceName) {
    auto sprite = lookup ? lookup(key) : nullptr;
    if (!sprite) Log::Warning("Assets: piece '{}' names sprite '{}', which isn't loaded", pieceName, key);
    return sprite;
}

// Fills a node that already exists, then creates and fills its children in file order. `pieceName`
// is passed down unchanged, so warnings name the piece and not the child.
void Build(const PieceNode& data, Node& node, const SpriteLookup& lookup, const std::string& pieceName) {
    node.SetLocalPosition(data.position);
    node.SetLocalScale(data.scale);
    node.SetLocalRotation(data.rotation);
    if (!data.sprite.empty()) {
        auto& renderer = node.AddComponent<SpriteRenderer>();
        renderer.sprite = Resolve(lookup, data.sprite, pieceName);
        renderer.size = data.size;
        renderer.sortingOrder = data.sortingOrder;
    }
    if (data.ui) {
        auto& rect = node.AddComponent<RectTransform>();
        rect.anchorMin = data.ui->anchorMin;
        rect.anchorMax = data.ui->anchorMax;
        rect.pivot = data.ui->pivot;
        rect.anchoredPosition = data.ui->anchoredPosition;
        rect.sizeDelta = data.ui->sizeDelta;
        if (!data.ui->image.empty()) node.AddComponent<Image>().sprite = Resolve(lookup, data.ui->image, pieceName);
    }
    for (const auto& child : data.children) Build(child, node.CreateChild(child.name), lookup, pieceName);
    // Last, so components see one change of activity with the tree complete.
    if (!data.active) node.SetActive(false);
}

}  // namespace

std::shared_ptr<ScenePiece> ScenePiece::Parse(std::string_view text, std::string& error) {
    error.clear();
    try {
        // Broken JSON comes back as a discarded value instead of an exception. The try block is
        // for whatever else may throw, such as running out of memory.
        json root = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
        if (root.is_discarded()) {
            error = "not valid JSON";
            return nullptr;
        }
        Reader reader;
        PieceNode node;
        if (!reader.ReadNode(root, node, "", 0)) {
            error = reader.error;
            return nullptr;
        }
        return std::make_shared<ScenePiece>(std::move(node));
    } catch (const std::exception& e) {
        error = fmt::format("could not be read: {}", e.what());
    } catch (...) {
        error = "could not be read";
    }
    return nullptr;
}

std::vector<std::string> ScenePiece::SpriteKeys() const {
    std::vector<std::string> keys;
    CollectKeys(_root, keys);
    return keys;
}

// The new root is attached to `parent` before it is filled, so its components are added while it
// is already in the tree.
Node& ScenePiece::Instantiate(Node& parent, const SpriteLookup& spriteByKey) const {
    Node& root = parent.CreateChild(_root.name);
    Build(_root, root, spriteByKey, _root.name);
    return root;
}

}  // namespace td
