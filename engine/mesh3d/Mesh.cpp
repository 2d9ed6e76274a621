/*
 * Holds mesh data to its rules and generates the two built-in shapes. MakeBubbleMesh writes each
 * vertex together with its position and normal deltas, so the arrays stay parallel, which is what
 * lets Deform index them by vertex number. MakeBoardMesh chooses polygon corners, RoundedOutline
 * turns them into a ring of points with outward normals, and ExtrudeOutline builds two faces and a
 * rim from that ring. Winding is counter-clockwise seen from the side a triangle faces throughout,
 * because culling depends on it.
 */
#include "engine/mesh3d/Mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

namespace {
constexpr float Pi = 3.14159265358979f;
}

// The index is not checked: i must be below vertices.size(). Deltas are read only after
// HasBlendShape or HasNormalDeltas has confirmed that their arrays match the vertices in length.
MeshVertex Mesh::DeformedVertex(size_t i, float weight) const {
    MeshVertex v = vertices[i];
    weight = std::clamp(weight, 0.0f, 1.0f);
    if (weight <= 0 || !HasBlendShape()) return v;
    v.position = v.position + blendShape.positionDeltas[i] * weight;
    if (HasNormalDeltas()) {
        Vec3 n = Normalize(v.normal + blendShape.normalDeltas[i] * weight);
        // Opposite normals can cancel: (0,0,1) with a delta of (0,0,-2) at weight 0.5 leaves
        // nothing to normalise, so the undeformed normal stays.
        if (n != Vec3{}) v.normal = n;
    }
    return v;
}

void Mesh::Deform(float weight, std::vector<MeshVertex>& out) const {
    out.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) out[i] = DeformedVertex(i, weight);
}

bool Mesh::Validate(std::string_view name) const {
    // Each check records its failure and carries on, so one call reports every kind of problem.
    bool ok = true;
    if (indices.size() % 3 != 0) {
        Log::Warning("Mesh '{}': {} indices is not whole triangles", name, indices.size());
        ok = false;
    }
    for (int index : indices) {
        if (index < 0 || static_cast<size_t>(index) >= vertices.size()) {
            Log::Warning("Mesh '{}': index {} outside its {} vertices", name, index, vertices.size());
            ok = false;
            // One bad index is enough to fail; stopping here keeps a broken mesh from logging a
            // line per index.
            break;
        }
    }
    const auto& b = blendShape;
    // An empty delta array is valid and simply means there is nothing to blend.
    if (!b.positionDeltas.empty() && b.positionDeltas.size() != vertices.size()) {
        Log::Warning("Mesh '{}': blend shape has {} position deltas for {} vertices", name, b.positionDeltas.size(),
                     vertices.size());
        ok = false;
    }
    if (!b.normalDeltas.empty() && b.normalDeltas.size() != vertices.size()) {
        Log::Warning("Mesh '{}': blend shape has {} normal deltas for {} vertices", name, b.normalDeltas.size(),
                     vertices.size());
        ok = false;
    }
    return ok;
}

Mesh MakeBubbleMesh(float radius, float height, int segments) {
    TD_ASSERT(radius > 0 && height > 0, "a bubble needs a positive radius and height");
    TD_ASSERT(segments >= 3, "a bubble needs at least 3 segments around");
    // About a quarter as many rings as segments keeps the quads near square: 16 around = 144 triangles.
    int rings = std::max(2, segments / 4 + 1);
    Mesh mesh;
    auto& b = mesh.blendShape;
    auto add = [&](float ringAngle, float around) {
        // ringAngle runs from 0 at the top of the dome to a quarter turn at the rim, where rho
        // reaches the radius and z falls to about 0.
        float rho = radius * std::sin(ringAngle), z = height * std::cos(ringAngle);
        Vec3 p{rho * std::cos(around), rho * std::sin(around), z};
        // Shading normals stop short of horizontal at the rim so that halfway through a press (a flat
        // disc) the blended normal still points up instead of vanishing.
        float shade = std::min(ringAngle, DegToRad(80));
        // An ellipsoid's normal divides each direction by its own axis, so a dome flatter than it
        // is wide gets normals that lean more towards +z than its positions do.
        Vec3 n = Normalize({std::sin(shade) * std::cos(around) / radius, std::sin(shade) * std::sin(around) / radius,
                            std::cos(shade) / height});
        mesh.vertices.push_back({p, n, {0.5f + p.x / (2 * radius), 0.5f - p.y / (2 * radius)}});
        // Pressed: the same surface mirrored through the base, still seen from the front.
        b.positionDeltas.push_back({0, 0, -2 * z});
        // At weight 1 this flips the sideways part of the normal and keeps z; at 0.5 only z is
        // left, which the 80 degree cap keeps above zero.
        b.normalDeltas.push_back({-2 * n.x, -2 * n.y, 0});
    };
    // Vertex 0 is the single top point; the rings follow in order, and the index formula below
    // relies on that layout.
    add(0, 0);
    for (int ring = 1; ring <= rings; ++ring)
        for (int j = 0; j < segments; ++j)
            add(Pi / 2 * static_cast<float>(ring) / static_cast<float>(rings), 2 * Pi * static_cast<float>(j) / static_cast<float>(segments));
    // The modulo closes each ring: with 16 segments at(1, 16) is vertex 1 again, and at(2, 3) is 1
    // + 16 + 3 = 20.
    auto at = [&](int ring, int j) { return 1 + (ring - 1) * segments + (j % segments); };
    for (int j = 0; j < segments; ++j) {
        mesh.indices.insert(mesh.indices.end(), {0, at(1, j), at(1, j + 1)});
    }
    for (int ring = 1; ring < rings; ++ring) {
        for (int j = 0; j < segments; ++j) {
            // The quad between two rings is split along a to b1. a lies on the inner ring, so both
            // triangles run counter-clockwise seen from +z.
            int a = at(ring, j), b0 = at(ring + 1, j), b1 = at(ring + 1, j + 1), a1 = at(ring, j + 1);
            mesh.indices.insert(mesh.indices.end(), {a, b0, b1, a, b1, a1});
        }
    }
    return mesh;
}

namespace {

struct OutlinePoint {
    Vec2 position;
    Vec2 normal;
};

// A convex polygon (corners counter-clockwise) with every corner rounded by an arc; a sharp corner
// gives its point twice, once for each edge's normal, so the rim shades flat.
std::vector<OutlinePoint> RoundedOutline(const std::vector<Vec2>& corners, float cornerRadius, int segments) {
    size_t n = corners.size();
    auto edgeNormal = [&](size_t i) {
        Vec2 e = corners[(i + 1) % n] - corners[i];
        float length = e.Length();
        // Turning the edge a quarter clockwise points it outwards for counter-clockwise corners: a
        // bottom edge along +x gives (0,-1). Neighbouring corners must differ, or the length is
        // zero.
        return Vec2{e.y / length, -e.x / length};
    };
    // A sharp corner still takes one step, which yields s = 0 and s = 1: the same point with the
    // normals of both edges.
    int steps = cornerRadius > 0 ? std::max(1, segments) : 1;
    std::vector<OutlinePoint> outline;
    for (size_t i = 0; i < n; ++i) {
        Vec2 before = edgeNormal((i + n - 1) % n), after = edgeNormal(i);
        Vec2 bisector = before + after;
        bisector = bisector / bisector.Length();
        float along = bisector.x * after.x + bisector.y * after.y;
        // The arc's centre lies cornerRadius from both edges. For a square corner at (2,2) and
        // radius 0.4, along is 0.707, so it moves back 0.566 along the diagonal to (1.6,1.6).
        Vec2 centre = corners[i] - bisector * (cornerRadius / along);
        float a0 = std::atan2(before.y, before.x), a1 = std::atan2(after.y, after.x);
        // atan2 wraps at half a turn; without this an arc from 150 to -150 degrees would sweep
        // backwards instead of on to 210.
        if (a1 < a0) a1 += 2 * Pi;
        for (int s = 0; s <= steps; ++s) {
            float a = Lerp(a0, a1, static_cast<float>(s) / static_cast<float>(steps));
            Vec2 normal{std::cos(a), std::sin(a)};
            outline.push_back({centre + normal * cornerRadius, normal});
        }
    }
    return outline;
}

bool Same(Vec2 a, Vec2 b) { return (a - b).Length() < 1e-6f; }

// The faces are fans around the origin, so the outline must surround it and be convex, as the
// board shapes are.
Mesh ExtrudeOutline(const std::vector<OutlinePoint>& outline, float thickness, Vec2 extent) {
    Mesh mesh;
    float top = thickness / 2, bottom = -thickness / 2;
    int n = static_cast<int>(outline.size());
    auto faceUv = [&](Vec2 p) { return Vec2{0.5f + p.x / extent.x, 0.5f - p.y / extent.y}; };
    // Front.
    int front = 0;
    mesh.vertices.push_back({{0, 0, top}, {0, 0, 1}, {0.5f, 0.5f}});
    for (auto& o : outline) mesh.vertices.push_back({Vec3(o.position, top), {0, 0, 1}, faceUv(o.position)});
    // Back, its texture mirrored so it reads the right way round once the board is turned over.
    int back = static_cast<int>(mesh.vertices.size());
    mesh.vertices.push_back({{0, 0, bottom}, {0, 0, -1}, {0.5f, 0.5f}});
    for (auto& o : outline) {
        Vec2 uv = faceUv(o.position);
        mesh.vertices.push_back({Vec3(o.position, bottom), {0, 0, -1}, {1 - uv.x, uv.y}});
    }
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        // Sharp corners repeat their point, and fully rounded ones can meet; such a pair would
        // only give a triangle without area.
        if (Same(outline[i].position, outline[j].position)) continue;
        mesh.indices.insert(mesh.indices.end(), {front, front + 1 + i, front + 1 + j});
        // The last two corners swap places compared with the front so that the back winds
        // counter-clockwise seen from -z.
        mesh.indices.insert(mesh.indices.end(), {back, back + 1 + j, back + 1 + i});
    }
    // Rim.
    int rim = static_cast<int>(mesh.vertices.size());
    float perimeter = 0;
    for (int i = 0; i < n; ++i) {
        float u = perimeter;
        Vec3 normal(outline[i].normal, 0);
        // The rim has its own vertices because its normals point sideways while the faces' point
        // along z. u holds the distance walked so far and is scaled to a fraction of the perimeter
        // at the end.
        mesh.vertices.push_back({Vec3(outline[i].position, bottom), normal, {u, 1}});
        mesh.vertices.push_back({Vec3(outline[i].position, top), normal, {u, 0}});
        perimeter += (outline[(i + 1) % n].position - outline[i].position).Length();
    }
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        if (Same(outline[i].position, outline[j].position)) continue;
        int b0 = rim + 2 * i, t0 = b0 + 1, b1 = rim + 2 * j, t1 = b1 + 1;
        mesh.indices.insert(mesh.indices.end(), {b0, b1, t1, b0, t1, t0});
    }
    if (perimeter > 0)
        for (int v = rim; v < static_cast<int>(mesh.vertices.size()); ++v) mesh.vertices[v].uv.x /= perimeter;
    return mesh;
}

}  // namespace

Mesh MakeBoardMesh(const BoardMeshSettings& s) {
    TD_ASSERT(s.thickness > 0, "a board needs a positive thickness");
    std::vector<Vec2> corners;
    float maxCorner = 0;
    Vec2 extent;
    if (s.shape == BoardShape::Hexagon) {
        TD_ASSERT(s.radius > 0, "a hexagon board needs a positive radius");
        for (int i = 0; i < 6; ++i) {
            float a = DegToRad(60.0f * static_cast<float>(i));
            corners.push_back({s.radius * std::cos(a), s.radius * std::sin(a)});
        }
        // This is the distance from centre to edge, 1.732 for a radius of 2. Rounding by that much
        // puts every arc's centre at the origin and makes the board a disc.
        maxCorner = s.radius * std::sin(DegToRad(60));
        extent = {2 * s.radius, 2 * s.radius * std::sin(DegToRad(60))};
    } else {
        TD_ASSERT(s.width > 0 && s.height > 0, "a rectangular board needs a positive width and height");
        float hw = s.width / 2, hh = s.height / 2;
        corners = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        // Half the shorter side is the limit: a 4 by 2 board with radius 1 ends in two half
        // circles, and more would make the arcs overlap.
        maxCorner = std::min(hw, hh);
        extent = {s.width, s.height};
    }
    float cornerRadius = std::clamp(s.cornerRadius, 0.0f, maxCorner);
    return ExtrudeOutline(RoundedOutline(corners, cornerRadius, s.cornerSegments), s.thickness, extent);
}

}  // namespace td
