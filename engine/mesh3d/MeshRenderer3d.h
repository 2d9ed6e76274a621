#pragma once
// Drawing meshes through the 2D renderer: vertices are deformed, lit (one directional light with an
// optional highlight, and ambient, per vertex) and projected on the CPU; back faces and triangles
// crossing the near plane are dropped; what is left is painter's-sorted and handed over as
// screen-pixel Geometry.
//
// A Scene3dView draws every MeshRenderer3d added to it, sorted together; a renderer outside any
// view draws itself through its own `camera`. Renderers are components on nodes: the node's
// active flag shows and hides them, their place comes from their own Transform3d.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/mesh3d/Camera3d.h"
#include "engine/mesh3d/Mesh.h"
#include "engine/scene/DrawList.h"

namespace td {

struct Lighting3d {
    Vec3 direction{-0.3f, -0.5f, -1};  // the way the light travels: from the upper left, in front
    Color color = Color::White();
    float intensity = 0.75f;
    Color ambient{0.35f, 0.35f, 0.35f, 1};
    // A highlight in the light's colour where the light glances off towards the camera (Blinn-Phong
    // per vertex, the camera's direction taken once a renderer): 0 is matte; silicone wants a little.
    float specular = 0;
    float shininess = 20;
};

// What the last frame did, for tests and the frame report.
struct Mesh3dStats {
    int renderers = 0;        // drawn ones
    int triangles = 0;        // submitted
    int culledBackFaces = 0;  //
    int culledClipped = 0;    // crossing the near plane or wholly past the far one
    int drawn = 0;
    int batches = 0;  // Geometry emitted: one per run of triangles with the same texture
};

class Scene3dView;
class MeshRenderer3d;

// Where a renderer's triangles can land on screen: their box and the convex hull of their corners.
struct ScreenOutline {
    Rect box;
    std::vector<Vec2> hull;  // counter-clockwise in screen pixels

    static ScreenOutline Of(std::span<const Vec2> points);
    // True unless a gap of more than `margin` pixels parts them.
    bool Overlaps(const ScreenOutline& other, float margin) const;
};

// The per-frame work, with its buffers kept from frame to frame.
class Mesh3dPainter {
public:
    // With `stills`, the renderers that held still since the last frame go to the renderer as one
    // still picture (see StillImages) and only the others are lit and projected; the ones a moving
    // renderer could be drawn in the wrong order with stay out of the picture.
    void Paint(std::span<MeshRenderer3d* const> renderers, const PerspectiveCamera3d& camera,
               const Lighting3d& lighting, Rect viewport, float alpha, std::vector<Geometry>& out,
               StillImages* stills = nullptr);
    const Mesh3dStats& Stats() const { return _stats; }

private:
    // What every renderer of the frame is seen through.
    struct Projection {
        Mat4 view;
        float focal, cx, cy;
        Vec3 toLight;
        Color light;
        Vec3 eye;
        const PerspectiveCamera3d* camera;
        const Lighting3d* lighting;
        float alpha;
    };
    void Project(std::span<MeshRenderer3d* const> renderers, int index, const Projection& p);
    // Where a renderer's vertices land on screen, as it is now.
    static ScreenOutline Outline(const MeshRenderer3d& r, const Projection& p);
    void Clear();
    // Sorts what was projected since the last Clear and hands it over, marked with stillKey.
    void Finish(std::span<MeshRenderer3d* const> renderers, std::vector<Geometry>& out, std::uint64_t stillKey);
    struct Triangle {
        int a, b, c;
        int renderer;
    };
    struct SortKey {
        std::uint32_t depth;  // ascending = far to near
        std::uint32_t layer;  // ascending = lower layers first
        int triangle;
    };
    void Sort();
    void Emit(std::span<MeshRenderer3d* const> renderers, std::vector<Geometry>& out);

    std::vector<Vertex> _vertices;
    std::vector<float> _depths;
    std::vector<Triangle> _triangles;
    std::vector<SortKey> _keys, _sortBuffer;
    std::vector<int> _remap, _stamp;
    std::vector<int> _stillSet, _movingSet;  // renderer indices, kept for their buffers
    Mesh3dStats _stats;
};

class MeshRenderer3d final : public CustomDrawable {
public:
    std::shared_ptr<const Mesh> mesh;
    Transform3d transform;
    Color color = Color::White();  // the material; multiplies the texture when there is one
    float gloss = 1;               // how much of the light's highlight the material shows; 0 is matte
    std::shared_ptr<Texture> texture;
    float blendWeight = 0;  // 0..1 along the mesh's blend shape (a bubble: 1 = pressed in)
    bool backFaceCulling = true;
    // Sorted before depth, lower first: the board plate goes below its bubbles so a pressed
    // bubble's dip is never painted over by the plate around it.
    int sortingLayer = 0;
    // Only when drawing itself outside a Scene3dView.
    const PerspectiveCamera3d* camera = nullptr;
    Lighting3d lighting;

    MeshRenderer3d() = default;
    MeshRenderer3d(const MeshRenderer3d&) = delete;
    MeshRenderer3d& operator=(const MeshRenderer3d&) = delete;
    ~MeshRenderer3d() override;

    Scene3dView* View() const { return _view; }
    void Collect(std::vector<Geometry>& out, const DrawContext& context) override;

private:
    friend class Scene3dView;
    friend class Mesh3dPainter;
    Scene3dView* _view = nullptr;
    std::unique_ptr<Mesh3dPainter> _painter;
    bool _warnedBadMesh = false;
    // How it was drawn last, for still pictures: everything it looked like, frames since that changed,
    // and where it landed (known once measured in this state).
    std::uint64_t _drawnState = 0;
    int _steadyFrames = 0;
    std::optional<ScreenOutline> _drawnOutline;
};

class Scene3dView final : public CustomDrawable {
public:
    PerspectiveCamera3d camera;
    Lighting3d lighting;

    Scene3dView() = default;
    Scene3dView(const Scene3dView&) = delete;
    Scene3dView& operator=(const Scene3dView&) = delete;
    ~Scene3dView() override;

    // Not owned: a renderer leaves its view by itself when destroyed.
    void Add(MeshRenderer3d& renderer);
    void Remove(MeshRenderer3d& renderer);
    const std::vector<MeshRenderer3d*>& Renderers() const { return _renderers; }

    // In world space the view fills the screen; under a canvas it fills its element's rectangle.
    void Collect(std::vector<Geometry>& out, const DrawContext& context) override;
    void Render(Rect viewport, std::vector<Geometry>& out, float alpha = 1, StillImages* stills = nullptr);

    // The rectangle of the last frame drawn, and a ray through a screen point in it (a touch).
    Rect Viewport() const { return _viewport; }
    Ray3d ScreenPointToRay(Vec2 screen) const;
    const Mesh3dStats& Stats() const { return _painter.Stats(); }

private:
    std::vector<MeshRenderer3d*> _renderers;
    Mesh3dPainter _painter;
    Rect _viewport;
};

}  // namespace td
