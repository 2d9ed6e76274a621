/*
 * Works out canvas rectangles of UI nodes, finds and destroys nodes inside loaded pieces, and
 * paints two small textures as sprites. A rectangle is derived afresh by walking from the node up
 * to its canvas and then placing every RectTransform on the way back down, so it follows positions
 * changed since the last layout. Pictures are computed pixel by pixel into a texture, which is
 * marked dirty and then wrapped as a sprite. Nothing is kept between calls.
 */
#include "games/puzzle/views/BoardGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace td {

Rect CanvasBounds(const Canvas& canvas) {
    Vec2 size = canvas.size.x > 0 && canvas.size.y > 0 ? canvas.size : canvas.referenceResolution;
    return {0, 0, size.x, size.y};
}

Rect CanvasRectOf(const RectTransform& rt) {
    std::vector<const Node*> chain;
    const Canvas* canvas = nullptr;
    for (const Node* n = &rt.GetNode(); n; n = n->Parent()) {
        if ((canvas = n->GetComponent<Canvas>())) break;
        chain.push_back(n);
    }
    // Nodes without a RectTransform are passed over below, so their children are placed in the
    // next rectangle up.
    if (!canvas) return rt.rect;  // not under a canvas: whatever the last layout said
    Rect rect = CanvasBounds(*canvas);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto* r = (*it)->GetComponent<RectTransform>()) rect = r->ComputeRect(rect);
    return rect;
}

// Moves the origin to the other edge and keeps the area: x 10 with w -4 becomes x 6 with w 4.
Rect Normalized(Rect r) {
    if (r.w < 0) {
        r.x += r.w;
        r.w = -r.w;
    }
    if (r.h < 0) {
        r.y += r.h;
        r.h = -r.h;
    }
    return r;
}

bool Overlaps(Rect a, Rect b) {
    a = Normalized(a);
    b = Normalized(b);
    // Strict comparisons: rectangles that only share an edge do not overlap, as with 0..10 and
    // 10..20, where 10 < 10 fails.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

Node* FindDescendant(Node& root, std::string_view name) {
    for (auto& child : root.Children()) {
        if (child->Name() == name) return child.get();
        if (Node* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

Image* FindImage(Node& root, std::string_view name) {
    Node* node = FindDescendant(root, name);
    return node ? node->GetComponent<Image>() : nullptr;
}

// Detaching hands over ownership, so the node dies here and the caller's reference dangles
// afterwards.
void DestroyNode(Node& node) {
    auto owned = node.DetachFromParent();  // gone at the end of this scope
}

void DestroyChildren(Node& node) {
    while (node.ChildCount() > 0) DestroyNode(node.Child(node.ChildCount() - 1));
}

void DestroyFirstChild(Node& node) {
    if (node.ChildCount() > 0) DestroyNode(node.Child(0));
}

RectTransform& AddStretchedRect(Node& node) {
    auto& rt = node.AddComponent<RectTransform>();
    rt.StretchToParent();
    return rt;
}

namespace BoardPictures {

namespace {

// Clamping first keeps the cast in range; 0.5 gives 127.5, which rounds to 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

void Put(PixelTexture& texture, int x, int y, Color c) {
    // Four bytes per pixel, row by row: in a texture 2 wide, pixel (1, 3) starts at byte (3 * 2 +
    // 1) * 4 = 28.
    auto* p = &texture.Pixels()[(static_cast<size_t>(y) * texture.Width() + x) * 4];
    p[0] = Byte(c.r);
    p[1] = Byte(c.g);
    p[2] = Byte(c.b);
    p[3] = Byte(c.a);
}

// Coverage of a shape given as a signed distance (negative inside), softened over one texel.
float Cover(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// Signed distance from a square centred on the origin. With half 10 and radius 4 the centre gives
// -6 - 4 = -10, and the point (10, 0) gives 4 - 4 = 0, the edge.
float RoundedBoxDistance(float x, float y, float half, float radius) {
    float qx = std::abs(x) - (half - radius), qy = std::abs(y) - (half - radius);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

std::shared_ptr<Sprite> Finish(std::shared_ptr<PixelTexture> texture, const char* name) {
    texture->MarkDirty();
    return Sprite::FromTexture(std::move(texture), name);
}

}  // namespace

std::shared_ptr<Sprite> Gradient(Color top, Color bottom, int height) {
    auto texture = std::make_shared<PixelTexture>(2, height);
    for (int y = 0; y < height; ++y) {
        // A single row would divide by zero, so it simply takes the top colour.
        float t = height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0;
        Color c{Lerp(top.r, bottom.r, t), Lerp(top.g, bottom.g, t), Lerp(top.b, bottom.b, t), Lerp(top.a, bottom.a, t)};
        Put(*texture, 0, y, c);
        Put(*texture, 1, y, c);
    }
    return Finish(std::move(texture), "board_gradient");
}

std::shared_ptr<Sprite> RoundedSquare(int size, float cornerFraction) {
    auto texture = std::make_shared<PixelTexture>(size, size);
    const float half = static_cast<float>(size) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distances are taken at pixel centres, and the box is one texel smaller on each side
            // to leave room for the soft edge. For size 128, halfway up a side, column 127 lies at
            // 63.5 against an edge at 63, so its coverage is 0; column 126 is fully covered.
            float d = RoundedBoxDistance(static_cast<float>(x) + 0.5f - half, static_cast<float>(y) + 0.5f - half,
                                         half - 1, cornerFraction * static_cast<float>(size));
            Put(*texture, x, y, Color{1, 1, 1, Cover(d)});
        }
    return Finish(std::move(texture), "board_rounded_square");
}

}  // namespace BoardPictures

}  // namespace td
