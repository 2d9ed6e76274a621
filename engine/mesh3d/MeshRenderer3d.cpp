/*
 * Turns 3D meshes into depth-sorted batches of screen-space triangles. A lone renderer or a
 * Scene3dView calls Paint, which fixes the frame's projection, lets Project append lit vertices,
 * triangles and sort keys to shared buffers, and has Finish sort and emit them. When a still-image
 * store is given, hashes kept on each renderer between frames split the set in two: an unchanged
 * group that can be reused as one picture, and the rest, drawn after it. Views and renderers point
 * at each other without ownership, so Add, Remove and both destructors keep the two sides in step.
 */
#include "engine/mesh3d/MeshRenderer3d.h"

#include <algorithm>
#include <utility>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

namespace {

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Affine matrices only: the painter never sends vertices through the projection.
Vec3 AffinePoint(const Mat4& m, Vec3 p) {
    // Matrices are stored by columns, so elements 12 to 14 are the translation.
    return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12], m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
            m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}

// Float bits that sort as unsigned integers in the order of the floats.
std::uint32_t OrderedBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    // Positive floats get the top bit set and negative ones are inverted whole, which puts
    // negatives below and reverses their order. 1.0f (0x3F800000) becomes 0xBF800000, 2.0f becomes
    // 0xC0000000 and -1.0f becomes 0x407FFFFF.
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

// Mixes the bytes of plain values into 64 bits: what a renderer looked like, to tell a frame that changed it.
class StateHash {
public:
    template <class T>
    void Add(const T& value) {
        // Raw bytes are hashed, so a pointer counts by its address and 0.0 differs from -0.0.
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        for (unsigned char b : bytes) _hash = (_hash ^ b) * 0x100000001b3ULL;
    }
    std::uint64_t Value() const { return _hash; }

private:
    std::uint64_t _hash = 0xcbf29ce484222325ULL;
};

// The projection is taken as auto because its type is private to Mesh3dPainter.
Vec2 ScreenPoint(Vec3 eyeSpace, const auto& p) {
    const float depth = -eyeSpace.z;
    // The camera looks along -z and screen y grows downwards. With focal 500 and cx 400, x = 1 at
    // depth 5 lands on 400 + 500 / 5 = 500. A point at or behind the eye gets the centre instead
    // of a division by zero or a flipped position.
    return depth > 1e-6f ? Vec2{p.cx + eyeSpace.x * p.focal / depth, p.cy - eyeSpace.y * p.focal / depth} : Vec2{p.cx, p.cy};
}

Rect ViewportOf(const DrawContext& context) {
    if (context.screenRect.w > 0 && context.screenRect.h > 0) return context.screenRect;
    return {0, 0, context.screenSize.x, context.screenSize.y};
}

}  // namespace

// Triangles and keys hold indices into the vertex buffers, so all four must be emptied together.
// Their capacity stays for the next frame.
void Mesh3dPainter::Clear() {
    _vertices.clear();
    _depths.clear();
    _triangles.clear();
    _keys.clear();
}

void Mesh3dPainter::Paint(std::span<MeshRenderer3d* const> renderers, const PerspectiveCamera3d& camera,
                          const Lighting3d& lighting, Rect viewport, float alpha, std::vector<Geometry>& out,
                          StillImages* stills) {
    // Reset before the early return, so an empty viewport reports zeros and not the previous
    // frame's numbers.
    _stats = {};
    Clear();
    if (viewport.w <= 0 || viewport.h <= 0) return;

    Projection p;
    p.view = camera.ViewMatrix();
    // Pixels per unit at depth 1; the same on both axes, so the aspect ratio drops out.
    p.focal = viewport.h / 2 / std::tan(DegToRad(camera.fieldOfView) / 2);
    p.cx = viewport.x + viewport.w / 2;
    p.cy = viewport.y + viewport.h / 2;
    p.toLight = Normalize(lighting.direction * -1.0f);
    p.light = {lighting.color.r * lighting.intensity, lighting.color.g * lighting.intensity,
               lighting.color.b * lighting.intensity, 1};
    p.eye = camera.transform.WorldPosition();
    p.camera = &camera;
    p.lighting = &lighting;
    p.alpha = alpha;

    const int count = static_cast<int>(renderers.size());
    auto drawn = [&](int ri) {
        const MeshRenderer3d* r = renderers[ri];
        return r && r->enabled && r->mesh && r->GetNode().ActiveInHierarchy();
    };
    // Without a store for pictures nothing is compared with the last frame: everything goes into
    // one sorted set, marked with key 0 as ordinary geometry.
    if (!stills) {
        for (int ri = 0; ri < count; ++ri)
            if (drawn(ri)) Project(renderers, ri, p);
        Finish(renderers, out, 0);
        return;
    }

    // Everything a renderer's pixels depend on, the view's part first.
    StateHash scene;
    // The view is part of every renderer's state, so a moving camera, a resized viewport or a
    // changed light makes all of them count as moving.
    scene.Add(p.view);
    scene.Add(viewport);
    scene.Add(p.focal);
    scene.Add(camera.nearPlane);
    scene.Add(camera.farPlane);
    scene.Add(lighting);
    scene.Add(alpha);
    std::vector<int>& still = _stillSet;
    std::vector<int>& moving = _movingSet;
    still.clear();
    moving.clear();
    for (int ri = 0; ri < count; ++ri) {
        if (!drawn(ri)) continue;
        MeshRenderer3d& r = *renderers[ri];
        StateHash state = scene;
        state.Add(r.transform.WorldMatrix());
        // Mesh and texture count by address, so contents edited in place do not register as a
        // change. A new property that affects pixels has to be added to this list.
        state.Add(r.mesh.get());
        state.Add(r.texture.get());
        state.Add(r.color);
        state.Add(r.gloss);
        state.Add(r.blendWeight);
        state.Add(r.backFaceCulling);
        state.Add(r.sortingLayer);
        // A renderer counts as moving in the frame it changes and becomes steady in the next one
        // that finds the same state.
        if (state.Value() != r._drawnState) {
            r._drawnState = state.Value();
            r._steadyFrames = 0;
            r._drawnOutline.reset();
        } else if (r._steadyFrames < 2) {
            ++r._steadyFrames;
        }
        // One picture is one untextured run of triangles.
        if (r._steadyFrames > 0 && !r.texture) still.push_back(ri);
        else moving.push_back(ri);
    }
    // An outline is measured at most once per state. The cached one stays valid because the state
    // hash covers the view as well as the renderer's own placement.
    auto outline = [&](int ri) -> const ScreenOutline& {
        MeshRenderer3d& r = *renderers[ri];
        if (!r._drawnOutline) r._drawnOutline = Outline(r, p);
        return *r._drawnOutline;
    };
    // The picture goes first and the moving renderers over it. That is the painter's order unless
    // a still renderer that overlaps a moving one sorts after it (a layer above, or the same layer,
    // where depth decides): such a renderer moves with it.
    constexpr float Pixel = 1.5f;  // triangle edges round to the pixel on either side
    // moving grows while it is walked, so a renderer pulled out of the picture can pull out others
    // in turn. Indices are used because push_back may reallocate the vector.
    for (size_t m = 0; m < moving.size(); ++m) {
        const int mi = moving[m];
        const int layer = renderers[mi]->sortingLayer;
        for (size_t k = 0; k < still.size();) {
            const int si = still[k];
            // A still plate on layer 0 under a moving bubble on layer 1 stays in the picture; a
            // still bubble on layer 1 that overlaps it does not.
            if (renderers[si]->sortingLayer >= layer && outline(si).Overlaps(outline(mi), Pixel)) {
                moving.push_back(si);  // checked against the rest in its turn
                still.erase(still.begin() + static_cast<std::ptrdiff_t>(k));
            } else {
                ++k;
            }
        }
    }
    std::sort(moving.begin(), moving.end());  // the order of submission breaks depth ties

    if (!still.empty()) {
        // The key covers which renderers are in the picture, their order and each one's state, so
        // a renderer joining or leaving gives a different key.
        StateHash picture = scene;
        for (int ri : still) {
            picture.Add(ri);
            picture.Add(renderers[ri]);
            picture.Add(renderers[ri]->_drawnState);
        }
        // Key 0 marks ordinary geometry, so setting the lowest bit keeps a picture's key from ever
        // being 0.
        const std::uint64_t key = picture.Value() | 1;
        if (stills->Holds(key)) {
            // Geometry with nothing but the key stands for the stored picture. No triangles are
            // projected or sorted for it, so only the renderer count goes up.
            out.push_back(Geometry{nullptr, {}, {}, key});
            _stats.renderers += static_cast<int>(still.size());
        } else {
            for (int ri : still) Project(renderers, ri, p);
            Finish(renderers, out, key);
            // Without this the picture's triangles would be sorted and emitted a second time along
            // with the moving ones.
            Clear();
        }
    }
    for (int ri : moving) Project(renderers, ri, p);
    Finish(renderers, out, 0);
}

void Mesh3dPainter::Project(std::span<MeshRenderer3d* const> renderers, int ri, const Projection& p) {
    MeshRenderer3d* r = renderers[ri];
    const PerspectiveCamera3d& camera = *p.camera;
    const Lighting3d& lighting = *p.lighting;
    const Color& ambient = lighting.ambient;
    const Color& light = p.light;
    const Mesh& mesh = *r->mesh;
    Mat4 world = r->transform.WorldMatrix();
    auto inverse = world.TryInverse();
    // Leaving before any vertex is added keeps the buffers consistent, and the renderer is not
    // counted as drawn.
    if (!inverse) return;  // scaled to nothing
    // Normals need the inverse transpose to stay perpendicular under uneven scaling. With x
    // doubled, the tangent (1,-1) becomes (2,-1) and the normal (1,1) becomes (0.5,1), whose
    // product is still 0.
    Mat4 normalMatrix = inverse->Transposed();
    Mat4 modelView = p.view * world;
    // A mirroring scale turns the winding round on screen too.
    bool mirrored = world.Determinant() < 0;
    float weight = Clamp01(r->blendWeight);
    bool blend = weight > 0 && mesh.HasBlendShape();
    bool blendNormals = blend && mesh.HasNormalDeltas();
    Color material = r->color;
    // The eye's direction is taken once a renderer, from its origin: a flat face then lights in
    // one colour, which the software rasteriser fills several times faster than a gradient.
    const float specular = lighting.specular * std::max(0.0f, r->gloss);
    const bool shiny = specular > 0;
    const Vec3 halfway = shiny ? Normalize(p.toLight + Normalize(p.eye - AffinePoint(world, {}))) : Vec3{};
    float vertexAlpha = material.a * p.alpha;

    // The mesh's own indices start at 0, so they are shifted by this offset into the shared
    // buffer. Every vertex is added, used or not, to keep that shift constant.
    int first = static_cast<int>(_vertices.size());
    int count = static_cast<int>(mesh.vertices.size());
    for (int i = 0; i < count; ++i) {
        const MeshVertex& v = mesh.vertices[i];
        Vec3 pos = v.position, n = v.normal;
        if (blend) pos = pos + mesh.blendShape.positionDeltas[i] * weight;
        if (blendNormals) n = n + mesh.blendShape.normalDeltas[i] * weight;
        Vec3 e = AffinePoint(modelView, pos);
        float depth = -e.z;
        Vec3 worldNormal = Normalize(normalMatrix.TransformDirection(n));
        float lambert = std::max(0.0f, Dot(worldNormal, p.toLight));
        float highlight = 0;
        if (shiny && lambert > 0)
            highlight = specular * std::pow(std::max(0.0f, Dot(worldNormal, halfway)), lighting.shininess);
        // The highlight is added in the light's colour without the material's. With material 0.5,
        // ambient 0.35, light 0.75, lambert 1 and highlight 0.2, the channel is 0.5 * 1.1 + 0.15 =
        // 0.7.
        Color c{Clamp01(material.r * (ambient.r + light.r * lambert) + light.r * highlight),
                Clamp01(material.g * (ambient.g + light.g * lambert) + light.g * highlight),
                Clamp01(material.b * (ambient.b + light.b * lambert) + light.b * highlight), vertexAlpha};
        _vertices.push_back({ScreenPoint(e, p), c, v.uv});
        _depths.push_back(depth);
    }

    const auto& ix = mesh.indices;
    // One or two leftover indices at the end are ignored.
    for (size_t t = 0; t + 2 < ix.size(); t += 3) {
        int a = ix[t], b = ix[t + 1], c = ix[t + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            // The flag lives on the renderer, so it warns once and not every frame; the mesh's
            // valid triangles are still drawn.
            if (!r->_warnedBadMesh) {
                r->_warnedBadMesh = true;
                Log::Warning("MeshRenderer3d on '{}': the mesh has indices outside its {} vertices; skipping them",
                             r->GetNode().Name(), count);
            }
            continue;
        }
        ++_stats.triangles;
        a += first, b += first, c += first;
        float da = _depths[a], db = _depths[b], dc = _depths[c];
        // Triangles are not cut at the near plane: one corner in front of it drops the whole
        // triangle. At the far plane a triangle goes only when all three corners are past it.
        if (da < camera.nearPlane || db < camera.nearPlane || dc < camera.nearPlane ||
            (da > camera.farPlane && db > camera.farPlane && dc > camera.farPlane)) {
            ++_stats.culledClipped;
            continue;
        }
        Vec2 pa = _vertices[a].position, pb = _vertices[b].position, pc = _vertices[c].position;
        // y grows downwards on screen, so a counter-clockwise front face has a negative area here.
        float area = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
        // A triangle seen exactly edge-on has area 0 and counts as neither front nor mirrored
        // front, so culling drops it.
        bool front = mirrored ? area > 0 : area < 0;
        if (r->backFaceCulling && !front) {
            ++_stats.culledBackFaces;
            continue;
        }
        _triangles.push_back({a, b, c, ri});
        // The key uses the mean depth of the corners, inverted so that far triangles sort first.
        // Flipping the layer's sign bit makes signed layers sort as unsigned: -1 becomes
        // 0x7FFFFFFF, just below 0 at 0x80000000.
        _keys.push_back({~OrderedBits((da + db + dc) / 3), static_cast<std::uint32_t>(r->sortingLayer) ^ 0x80000000u,
                         static_cast<int>(_triangles.size()) - 1});
    }
    ++_stats.renderers;
}

// Must blend and project positions the same way as Project, or the overlap test would judge places
// the triangles are not drawn at.
ScreenOutline Mesh3dPainter::Outline(const MeshRenderer3d& r, const Projection& p) {
    const Mesh& mesh = *r.mesh;
    const Mat4 modelView = p.view * r.transform.WorldMatrix();
    const float weight = Clamp01(r.blendWeight);
    const bool blend = weight > 0 && mesh.HasBlendShape();
    std::vector<Vec2> points;
    points.reserve(mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        Vec3 pos = mesh.vertices[i].position;
        if (blend) pos = pos + mesh.blendShape.positionDeltas[i] * weight;
        points.push_back(ScreenPoint(AffinePoint(modelView, pos), p));
    }
    return ScreenOutline::Of(points);
}

ScreenOutline ScreenOutline::Of(std::span<const Vec2> points) {
    ScreenOutline outline;
    if (points.empty()) return outline;
    std::vector<Vec2> sorted(points.begin(), points.end());
    // The hull walk below needs the points ordered by x, then y.
    std::sort(sorted.begin(), sorted.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    outline.box = {sorted.front().x, sorted.front().y, 0, 0};
    float minY = sorted.front().y, maxY = minY;
    for (Vec2 q : sorted) {
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    outline.box = {sorted.front().x, minY, sorted.back().x - sorted.front().x, maxY - minY};
    // Andrew's monotone chain: the lower hull left to right, then the upper one back.
    auto cross = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Vec2>& hull = outline.hull;
    // The two passes together never write more than twice the number of points; k counts the
    // corners kept so far.
    hull.resize(2 * sorted.size());
    size_t k = 0;
    // A corner is dropped when the next point does not turn strictly left of it, which also
    // removes duplicates and points along a straight edge: for (0,0), (1,0), (2,0) the middle one
    // goes.
    for (size_t i = 0; i < sorted.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], sorted[i]) <= 0) --k;
        hull[k++] = sorted[i];
    }
    // t stops the way back from removing corners of the finished lower hull.
    for (size_t i = sorted.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], sorted[i - 1]) <= 0) --k;
        hull[k++] = sorted[i - 1];
    }
    // The walk ends on its starting point, so that repeat is cut off. A single point has no repeat
    // and stays.
    hull.resize(k > 1 ? k - 1 : k);
    return outline;
}

bool ScreenOutline::Overlaps(const ScreenOutline& other, float margin) const {
    const Rect& a = box;
    const Rect& b = other.box;
    // The cheap box test settles most distant pairs before the hulls are compared.
    if (a.x > b.x + b.w + margin || b.x > a.x + a.w + margin || a.y > b.y + b.h + margin || b.y > a.y + a.h + margin)
        return false;
    // Separating axes: the edge normals of both hulls.
    auto parted = [margin](const std::vector<Vec2>& edges, const std::vector<Vec2>& far) {
        for (size_t i = 0; i < edges.size(); ++i) {
            const Vec2 from = edges[i], to = edges[(i + 1) % edges.size()];
            // For a counter-clockwise hull this normal points outwards, so the gap along it is the
            // other hull's nearest point minus this hull's farthest. An edge at x = 1 facing a
            // hull that starts at x = 3 gives 2, which parts them at a margin of 1.5.
            Vec2 normal{to.y - from.y, from.x - to.x};
            const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y);
            if (length <= 0) continue;
            normal = {normal.x / length, normal.y / length};
            float mine = -std::numeric_limits<float>::max(), theirs = std::numeric_limits<float>::max();
            for (Vec2 q : edges) mine = std::max(mine, normal.x * q.x + normal.y * q.y);
            for (Vec2 q : far) theirs = std::min(theirs, normal.x * q.x + normal.y * q.y);
            if (theirs - mine > margin) return true;
        }
        return false;
    };
    if (hull.size() < 3 || other.hull.size() < 3) return true;  // too thin to tell: assume the worst
    // The parting edge may belong to either hull, so both are tried.
    return !parted(hull, other.hull) && !parted(other.hull, hull);
}

void Mesh3dPainter::Finish(std::span<MeshRenderer3d* const> renderers, std::vector<Geometry>& out,
                           std::uint64_t stillKey) {
    Sort();
    // Added rather than assigned, since a frame with a picture and moving renderers comes through
    // here twice.
    _stats.drawn += static_cast<int>(_keys.size());
    // out may already hold geometry from earlier calls; only the batches added here get the key.
    const size_t first = out.size();
    Emit(renderers, out);
    for (size_t i = first; i < out.size(); ++i) out[i].stillKey = stillKey;
}

// Lower layers first, then far to near, ties in submission order so frames don't flicker: a stable
// radix sort, depth first and then layer. Several times quicker than std::sort on a board's 6k triangles.
void Mesh3dPainter::Sort() {
    // Three passes at shifts 0, 11 and 22 cover all 32 bits, lowest digit first. Each pass must
    // keep the order of equal digits, or it would undo the ones before it.
    constexpr int Bits = 11;
    constexpr std::uint32_t Mask = (1u << Bits) - 1;
    std::array<int, 1u << Bits> counts;
    _sortBuffer.resize(_keys.size());
    auto pass = [&](auto field, int shift) {
        counts.fill(0);
        for (const SortKey& k : _keys) ++counts[(field(k) >> shift) & Mask];
        int sum = 0;
        // Turns counts into starting positions: 2, 0, 3 becomes 0, 2, 2.
        for (int& c : counts) sum += std::exchange(c, sum);
        for (const SortKey& k : _keys) _sortBuffer[counts[(field(k) >> shift) & Mask]++] = k;
        _keys.swap(_sortBuffer);
    };
    auto depth = [](const SortKey& k) { return k.depth; };
    auto layer = [](const SortKey& k) { return k.layer; };
    for (int shift = 0; shift < 32; shift += Bits) pass(depth, shift);
    // When all triangles share a layer, its three passes would change nothing and are skipped.
    // Layer comes after depth because the last field sorted takes precedence.
    bool layered = std::any_of(_keys.begin(), _keys.end(), [&](const SortKey& k) { return k.layer != _keys[0].layer; });
    if (layered)
        for (int shift = 0; shift < 32; shift += Bits) pass(layer, shift);
}

void Mesh3dPainter::Emit(std::span<MeshRenderer3d* const> renderers, std::vector<Geometry>& out) {
    _remap.resize(_vertices.size());
    // Runs are numbered from 0, so -1 means not yet used. The stamp tells which _remap entries
    // belong to the current run, so _remap needs no clearing.
    _stamp.assign(_vertices.size(), -1);
    auto textureOf = [&](const SortKey& k) { return renderers[_triangles[k.triangle].renderer]->texture.get(); };
    size_t k = 0;
    for (int run = 0; k < _keys.size(); ++run) {
        // A new batch wherever the texture changes, so the painter's order holds across batches.
        size_t end = k;
        Texture* texture = textureOf(_keys[k]);
        while (end < _keys.size() && textureOf(_keys[end]) == texture) ++end;
        out.push_back(Geometry{renderers[_triangles[_keys[k].triangle].renderer]->texture, {}, {}});
        Geometry& g = out.back();
        g.indices.reserve(3 * (end - k));
        g.vertices.reserve(std::min(_vertices.size(), 3 * (end - k)));
        for (; k < end; ++k) {
            const Triangle& t = _triangles[_keys[k].triangle];
            for (int v : {t.a, t.b, t.c}) {
                // A corner shared by triangles of one run is copied once and then referred to by
                // index; a later run copies it again, since each batch has its own vertices.
                if (_stamp[v] != run) {
                    _stamp[v] = run;
                    _remap[v] = static_cast<int>(g.vertices.size());
                    g.vertices.push_back(_vertices[v]);
                }
                g.indices.push_back(_remap[v]);
            }
        }
        ++_stats.batches;
    }
}

// The view holds a plain pointer to this renderer, which has to leave its list before the memory
// goes.
MeshRenderer3d::~MeshRenderer3d() {
    if (_view) _view->Remove(*this);
}

void MeshRenderer3d::Collect(std::vector<Geometry>& out, const DrawContext& context) {
    if (_view || !camera) return;  // a view draws it with the others
    // Made on first use, so renderers that only ever live in a view carry no buffers of their own.
    if (!_painter) _painter = std::make_unique<Mesh3dPainter>();
    MeshRenderer3d* self = this;
    _painter->Paint(std::span<MeshRenderer3d* const>(&self, 1), *camera, lighting, ViewportOf(context), context.alpha,
                    out);
}

Scene3dView::~Scene3dView() {
    // Renderers may outlive the view; clearing their pointers keeps their destructors from calling
    // into it.
    for (MeshRenderer3d* r : _renderers) r->_view = nullptr;
}

void Scene3dView::Add(MeshRenderer3d& renderer) {
    // Adding twice is harmless. The order of adding matters, because it settles ties between
    // triangles on the same layer at the same depth.
    if (renderer._view == this) return;
    TD_ASSERT(renderer._view == nullptr, "the renderer is in another Scene3dView; remove it there first");
    renderer._view = this;
    _renderers.push_back(&renderer);
}

void Scene3dView::Remove(MeshRenderer3d& renderer) {
    if (renderer._view != this) return;
    renderer._view = nullptr;
    // The back pointer matched, so the renderer is in the list and find succeeds. Those after it
    // move down one index, which changes the key of any picture they are in.
    _renderers.erase(std::find(_renderers.begin(), _renderers.end(), &renderer));
}

void Scene3dView::Collect(std::vector<Geometry>& out, const DrawContext& context) {
    Render(ViewportOf(context), out, context.alpha, context.stills);
}

void Scene3dView::Render(Rect viewport, std::vector<Geometry>& out, float alpha, StillImages* stills) {
    // Remembered so that ScreenPointToRay can map touches onto the frame last drawn.
    _viewport = viewport;
    _painter.Paint(_renderers, camera, lighting, viewport, alpha, out, stills);
}

Ray3d Scene3dView::ScreenPointToRay(Vec2 screen) const {
    // The camera expects a point relative to the viewport: with its corner at (100,50), a touch at
    // (150,80) is passed on as (50,30).
    return camera.ScreenPointToRay(screen - Vec2{_viewport.x, _viewport.y}, {_viewport.w, _viewport.h});
}

}  // namespace td
