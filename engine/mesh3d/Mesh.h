#pragma once
// Triangle meshes with one blend shape, and the generators for the pop-it board and its bubbles.
// Generated meshes lie in their local xy plane and face +z: the board's front is +z, a bubble's dome
// rises along +z from z = 0.
#include <string_view>
#include <vector>

#include "engine/mesh3d/Math3d.h"

namespace td {

struct MeshVertex {
    Vec3 position;
    Vec3 normal{0, 0, 1};
    Vec2 uv;
};

// Offsets added per vertex at weight 1; positions only when normalDeltas is empty.
struct BlendShape {
    std::vector<Vec3> positionDeltas;
    std::vector<Vec3> normalDeltas;
};

// Shared between renderers: the blend weight lives on each renderer, so 37 bubbles share one mesh.
struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<int> indices;  // three a triangle, counter-clockwise seen from the side it faces
    BlendShape blendShape;

    size_t TriangleCount() const { return indices.size() / 3; }
    bool HasBlendShape() const { return !vertices.empty() && blendShape.positionDeltas.size() == vertices.size(); }
    bool HasNormalDeltas() const { return HasBlendShape() && blendShape.normalDeltas.size() == vertices.size(); }
    // Vertex i at a weight from 0 to 1 (clamped); the normal is unit length again.
    MeshVertex DeformedVertex(size_t i, float weight) const;
    // The whole mesh at a weight, into out (its capacity is reused).
    void Deform(float weight, std::vector<MeshVertex>& out) const;
    // Logs what is wrong with content-made meshes (indices out of range, deltas of the wrong size).
    bool Validate(std::string_view name) const;
};

// A pop-it bubble: a dome of the given radius and height, `segments` around. Its blend shape
// pushes the dome through to a dip of the same depth (weight 1 = pressed in).
Mesh MakeBubbleMesh(float radius, float height, int segments = 16);

enum class BoardShape { RoundedRectangle, Hexagon };

struct BoardMeshSettings {
    BoardShape shape = BoardShape::RoundedRectangle;
    float width = 4, height = 4;  // rounded rectangle, along x and y
    float radius = 2;             // hexagon: centre to corner; corners at ±x, flat top and bottom
    float cornerRadius = 0.4f;    // rounding of every corner; clamped to what the shape allows
    float thickness = 0.2f;       // along z, centred on z = 0
    int cornerSegments = 6;
};

// The board plate: front face at +thickness/2, back at -thickness/2, and its rim. No holes:
// bubbles sit on top.
Mesh MakeBoardMesh(const BoardMeshSettings& settings);

}  // namespace td
