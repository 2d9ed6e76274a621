#include "engine/mesh3d/MeshRenderer3d.h"

#include <algorithm>
#include <utility>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

namespace {

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Affine matrices only: the painter never sends vertices through the projection.
Vec3 AffinePoint(const Mat4& m, Vec3 p) {
    return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12], m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
            m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}

// Float bits that sort as unsigned integers in the order of the floats.
std::uint32_t OrderedBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

Rect ViewportOf(const DrawContext& context) {
    if (context.screenRect.w > 0 && context.screenRect.h > 0) return context.screenRect;
    return {0, 0, context.screenSize.x, context.screenSize.y};
}

}  // namespace

void Mesh3dPainter::Paint(std::span<MeshRenderer3d* const> renderers, const PerspectiveCamera3d& camera,
                          const Lighting3d& lighting, Rect viewport, float alpha, std::vector<Geometry>& out) {
    _stats = {};
    _vertices.clear();
    _depths.clear();
    _triangles.clear();
    _keys.clear();
    if (viewport.w <= 0 || viewport.h <= 0) return;

    Mat4 view = camera.ViewMatrix();
    // Pixels per unit at depth 1; the same on both axes, so the aspect ratio drops out.
    float focal = viewport.h / 2 / std::tan(DegToRad(camera.fieldOfView) / 2);
    float cx = viewport.x + viewport.w / 2, cy = viewport.y + viewport.h / 2;
    Vec3 toLight = Normalize(lighting.direction * -1.0f);
    Color light{lighting.color.r * lighting.intensity, lighting.color.g * lighting.intensity,
                lighting.color.b * lighting.intensity, 1};
    const Color& ambient = lighting.ambient;
    const Vec3 eye = camera.transform.WorldPosition();

    for (int ri = 0; ri < static_cast<int>(renderers.size()); ++ri) {
        MeshRenderer3d* r = renderers[ri];
        if (!r || !r->enabled || !r->mesh || !r->GetNode().ActiveInHierarchy()) continue;
        const Mesh& mesh = *r->mesh;
        Mat4 world = r->transform.WorldMatrix();
        auto inverse = world.TryInverse();
        if (!inverse) continue;  // scaled to nothing
        Mat4 normalMatrix = inverse->Transposed();
        Mat4 modelView = view * world;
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
        const Vec3 halfway = shiny ? Normalize(toLight + Normalize(eye - AffinePoint(world, {}))) : Vec3{};
        float vertexAlpha = material.a * alpha;

        int first = static_cast<int>(_vertices.size());
        int count = static_cast<int>(mesh.vertices.size());
        for (int i = 0; i < count; ++i) {
            const MeshVertex& v = mesh.vertices[i];
            Vec3 p = v.position, n = v.normal;
            if (blend) p = p + mesh.blendShape.positionDeltas[i] * weight;
            if (blendNormals) n = n + mesh.blendShape.normalDeltas[i] * weight;
            Vec3 e = AffinePoint(modelView, p);
            float depth = -e.z;
            Vec3 worldNormal = Normalize(normalMatrix.TransformDirection(n));
            float lambert = std::max(0.0f, Dot(worldNormal, toLight));
            float highlight = 0;
            if (shiny && lambert > 0)
                highlight = specular * std::pow(std::max(0.0f, Dot(worldNormal, halfway)), lighting.shininess);
            Color c{Clamp01(material.r * (ambient.r + light.r * lambert) + light.r * highlight),
                    Clamp01(material.g * (ambient.g + light.g * lambert) + light.g * highlight),
                    Clamp01(material.b * (ambient.b + light.b * lambert) + light.b * highlight), vertexAlpha};
            Vec2 screen = depth > 1e-6f ? Vec2{cx + e.x * focal / depth, cy - e.y * focal / depth} : Vec2{cx, cy};
            _vertices.push_back({screen, c, v.uv});
            _depths.push_back(depth);
        }

        const auto& ix = mesh.indices;
        for (size_t t = 0; t + 2 < ix.size(); t += 3) {
            int a = ix[t], b = ix[t + 1], c = ix[t + 2];
            if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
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
            if (da < camera.nearPlane || db < camera.nearPlane || dc < camera.nearPlane ||
                (da > camera.farPlane && db > camera.farPlane && dc > camera.farPlane)) {
                ++_stats.culledClipped;
                continue;
            }
            Vec2 pa = _vertices[a].position, pb = _vertices[b].position, pc = _vertices[c].position;
            // y grows downwards on screen, so a counter-clockwise front face has a negative area here.
            float area = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
            bool front = mirrored ? area > 0 : area < 0;
            if (r->backFaceCulling && !front) {
                ++_stats.culledBackFaces;
                continue;
            }
            _triangles.push_back({a, b, c, ri});
            _keys.push_back({~OrderedBits((da + db + dc) / 3), static_cast<std::uint32_t>(r->sortingLayer) ^ 0x80000000u,
                             static_cast<int>(_triangles.size()) - 1});
        }
        ++_stats.renderers;
    }

    Sort();
    _stats.drawn = static_cast<int>(_keys.size());
    Emit(renderers, out);
}

// Lower layers first, then far to near, ties in submission order so frames don't flicker: a stable
// radix sort, depth first and then layer. Several times quicker than std::sort on a board's 6k triangles.
void Mesh3dPainter::Sort() {
    constexpr int Bits = 11;
    constexpr std::uint32_t Mask = (1u << Bits) - 1;
    std::array<int, 1u << Bits> counts;
    _sortBuffer.resize(_keys.size());
    auto pass = [&](auto field, int shift) {
        counts.fill(0);
        for (const SortKey& k : _keys) ++counts[(field(k) >> shift) & Mask];
        int sum = 0;
        for (int& c : counts) sum += std::exchange(c, sum);
        for (const SortKey& k : _keys) _sortBuffer[counts[(field(k) >> shift) & Mask]++] = k;
        _keys.swap(_sortBuffer);
    };
    auto depth = [](const SortKey& k) { return k.depth; };
    auto layer = [](const SortKey& k) { return k.layer; };
    for (int shift = 0; shift < 32; shift += Bits) pass(depth, shift);
    bool layered = std::any_of(_keys.begin(), _keys.end(), [&](const SortKey& k) { return k.layer != _keys[0].layer; });
    if (layered)
        for (int shift = 0; shift < 32; shift += Bits) pass(layer, shift);
}

void Mesh3dPainter::Emit(std::span<MeshRenderer3d* const> renderers, std::vector<Geometry>& out) {
    _remap.resize(_vertices.size());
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

MeshRenderer3d::~MeshRenderer3d() {
    if (_view) _view->Remove(*this);
}

void MeshRenderer3d::Collect(std::vector<Geometry>& out, const DrawContext& context) {
    if (_view || !camera) return;  // a view draws it with the others
    if (!_painter) _painter = std::make_unique<Mesh3dPainter>();
    MeshRenderer3d* self = this;
    _painter->Paint(std::span<MeshRenderer3d* const>(&self, 1), *camera, lighting, ViewportOf(context), context.alpha,
                    out);
}

Scene3dView::~Scene3dView() {
    for (MeshRenderer3d* r : _renderers) r->_view = nullptr;
}

void Scene3dView::Add(MeshRenderer3d& renderer) {
    if (renderer._view == this) return;
    TD_ASSERT(renderer._view == nullptr, "the renderer is in another Scene3dView; remove it there first");
    renderer._view = this;
    _renderers.push_back(&renderer);
}

void Scene3dView::Remove(MeshRenderer3d& renderer) {
    if (renderer._view != this) return;
    renderer._view = nullptr;
    _renderers.erase(std::find(_renderers.begin(), _renderers.end(), &renderer));
}

void Scene3dView::Collect(std::vector<Geometry>& out, const DrawContext& context) {
    Render(ViewportOf(context), out, context.alpha);
}

void Scene3dView::Render(Rect viewport, std::vector<Geometry>& out, float alpha) {
    _viewport = viewport;
    _painter.Paint(_renderers, camera, lighting, viewport, alpha, out);
}

Ray3d Scene3dView::ScreenPointToRay(Vec2 screen) const {
    return camera.ScreenPointToRay(screen - Vec2{_viewport.x, _viewport.y}, {_viewport.w, _viewport.h});
}

}  // namespace td
