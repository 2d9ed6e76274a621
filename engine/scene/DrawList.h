#pragma once
// The order things are drawn in, shared by the renderer and the pointer hit test (topmost = last).
// World sprites first, by sorting order then tree order; then each canvas by its sort order, its
// elements in tree order.
#include <cstdint>
#include <vector>

#include "engine/scene/Graphics.h"
#include "engine/scene/Ui.h"

namespace td {

struct DrawItem {
    enum class Kind { Sprite, Image, Text, Custom } kind;
    Node* node;
    Component* component;
    Canvas* canvas = nullptr;  // UI items
    Rect screenRect;           // UI items: where it lands on screen (scale applied)
    float alpha = 1;           // canvas groups
};

struct Vertex {
    Vec2 position;  // screen pixels
    Color color = Color::White();
    Vec2 uv;  // 0..1 across the texture
};

// Triangles for the renderer: three indices a triangle.
struct Geometry {
    std::shared_ptr<Texture> texture;  // none: plain colour
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    // Non-zero: triangles that hold still, named by a key that changes with anything they depend on.
    // The renderer may keep what they and everything under them look like and put that back instead
    // of drawing them; given no vertices, it puts back what it holds for the key (see StillImages).
    std::uint64_t stillKey = 0;
};

// What the renderer keeps of still geometry. A drawable that finds its key held may hand over the
// key alone and skip making the triangles.
class StillImages {
public:
    virtual bool Holds(std::uint64_t stillKey) = 0;

protected:
    ~StillImages() = default;
};

struct DrawContext {
    Vec2 screenSize;
    const Camera* camera = nullptr;  // the world camera, if any
    Rect screenRect;                 // UI items: their rectangle on screen
    float alpha = 1;
    StillImages* stills = nullptr;  // none: every still key is drawn from its triangles
};

// Drawn by something of its own (particles, meshes, the scratch cover): it hands the renderer
// triangles in screen pixels.
class CustomDrawable : public Component {
public:
    int sortingOrder = 0;  // in world space, among the sprites
    virtual void Collect(std::vector<Geometry>& out, const DrawContext& context) = 0;
};

std::vector<DrawItem> BuildDrawList(Node& root, Vec2 screenSize);
// The node's UI rectangle on screen, with the scale of its node and the UI nodes above it.
Rect ScreenRectOf(const RectTransform& rt, const Canvas& canvas);

}  // namespace td
