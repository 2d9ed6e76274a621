/*
 * Checks the generated bubble and board meshes as geometry, without drawing them. Bubbles are
 * deformed between raised and pressed and compared with their own rest vertices; boards are
 * measured by their bounds and by the area of their triangles. Winding is checked against the
 * vertex normals for both kinds. The last test damages a mesh on purpose to see that Validate
 * reports it and that deforming still works.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/mesh3d/Mesh.h"
#include "tests/engine/mesh3d/Mesh3dTestUtil.h"

namespace td {
namespace {

using test::Near;

TEST(MeshTest, BubbleBlendShapeInterpolatesFromDomeToDip) {
    Mesh bubble = MakeBubbleMesh(0.5f, 0.3f, 16);
    ASSERT_TRUE(bubble.HasBlendShape());
    EXPECT_EQ(bubble.TriangleCount(), 144u);
    struct Case {
        float weight;
        // The factor is 1 - 2 * weight with the weight held to 0..1: 0.25 gives 0.5, while 1.5
        // counts as 1 and -1 as 0.
        float zScale;  // of the dome's own z
    } cases[] = {{0, 1}, {0.25f, 0.5f}, {0.5f, 0}, {1, -1}, {1.5f, -1}, {-1, 1}};
    std::vector<MeshVertex> deformed;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "weight " << c.weight);
        bubble.Deform(c.weight, deformed);
        ASSERT_EQ(deformed.size(), bubble.vertices.size());
        for (size_t i = 0; i < deformed.size(); ++i) {
            Vec3 p = bubble.vertices[i].position;
            ASSERT_TRUE(Near(deformed[i].position, {p.x, p.y, p.z * c.zScale}));
            // Blending two unit normals gives a shorter vector, so Deform has to bring it back to
            // length 1 for lighting.
            ASSERT_NEAR(deformed[i].normal.Length(), 1, 1e-4f);
        }
    }
    EXPECT_NEAR(bubble.DeformedVertex(0, 0).position.z, 0.3f, 1e-5f);  // the apex
    EXPECT_NEAR(bubble.DeformedVertex(0, 1).position.z, -0.3f, 1e-5f);
}

TEST(MeshTest, HalfPressedBubbleIsAFlatDiscFacingUp) {
    Mesh bubble = MakeBubbleMesh(0.5f, 0.3f, 12);
    // Halfway, each height and its mirror image cancel to 0, and so do the sideways parts of the
    // two normals, leaving only +z.
    for (size_t i = 0; i < bubble.vertices.size(); ++i) ASSERT_TRUE(Near(bubble.DeformedVertex(i, 0.5f).normal, {0, 0, 1}));
}

// Every triangle's winding must agree with its vertices' normals, or culling and lighting disagree.
TEST(MeshTest, GeneratedWindingMatchesTheNormals) {
    BoardMeshSettings rounded;
    BoardMeshSettings sharpHex;
    sharpHex.shape = BoardShape::Hexagon;
    sharpHex.cornerRadius = 0;
    BoardMeshSettings roundHex = sharpHex;
    roundHex.cornerRadius = 0.3f;
    BoardMeshSettings pill;
    pill.width = 6;
    pill.height = 2;
    // With a height of 2 the largest radius that fits is 1.
    pill.cornerRadius = 5;  // clamped to a half-circle end
    struct Case {
        const char* name;
        Mesh mesh;
        float weight;
    } cases[] = {
        {"bubble up", MakeBubbleMesh(0.5f, 0.3f, 16), 0},
        {"bubble pressed", MakeBubbleMesh(0.5f, 0.3f, 16), 1},
        {"bubble nearly pressed", MakeBubbleMesh(0.5f, 0.3f, 16), 0.9f},
        {"rounded rectangle", MakeBoardMesh(rounded), 0},
        {"sharp hexagon", MakeBoardMesh(sharpHex), 0},
        {"rounded hexagon", MakeBoardMesh(roundHex), 0},
        {"pill", MakeBoardMesh(pill), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come first: the loop below uses the indices without a bounds check.
        ASSERT_TRUE(c.mesh.Validate(c.name));
        ASSERT_GT(c.mesh.TriangleCount(), 0u);
        std::vector<MeshVertex> v;
        c.mesh.Deform(c.weight, v);
        for (size_t t = 0; t < c.mesh.indices.size(); t += 3) {
            const auto& a = v[c.mesh.indices[t]];
            const auto& b = v[c.mesh.indices[t + 1]];
            const auto& d = v[c.mesh.indices[t + 2]];
            // Counter-clockwise corners give a face normal pointing to the viewer's side, which is
            // the side the vertex normals should lean to.
            Vec3 face = Normalize(Cross(b.position - a.position, d.position - a.position));
            // A triangle without area has a zero cross product and no direction to compare.
            ASSERT_NE(face, Vec3{}) << "degenerate triangle " << t / 3;
            // Each corner is checked because smooth normals differ across a triangle. The limit of
            // 0.05 still allows about 87 degrees between them, but not a normal lying in the face.
            for (const auto* corner : {&a, &b, &d})
                ASSERT_GT(Dot(face, corner->normal), 0.05f) << "triangle " << t / 3;
        }
    }
}

TEST(MeshTest, BoardsHaveTheirSizeAndArea) {
    BoardMeshSettings rect;
    rect.width = 4;
    rect.height = 3;
    rect.cornerRadius = 0;
    rect.thickness = 0.2f;
    BoardMeshSettings hex;
    hex.shape = BoardShape::Hexagon;
    hex.radius = 2;
    hex.cornerRadius = 0;
    hex.thickness = 0.3f;
    BoardMeshSettings roundRect = rect;
    roundRect.cornerRadius = 0.5f;
    const float pi = 3.14159265f;
    struct Case {
        const char* name;
        BoardMeshSettings settings;
        // These are half sizes around the origin. The hexagon's radius runs to a corner on the x
        // axis, so it reaches 2 in x but only sqrt(3) in y.
        Vec3 extent;
        // A hexagon of radius 2 covers 6 * sqrt(3), about 10.39. Rounding four corners by 0.5
        // removes (4 - pi) * 0.25, about 0.21, from 12; the wider tolerance is for arcs made of
        // straight pieces.
        float frontArea, areaTolerance;
    } cases[] = {
        {"rectangle", rect, {2, 1.5f, 0.1f}, 12, 1e-4f},
        {"hexagon", hex, {2, std::sqrt(3.0f), 0.15f}, 6 * std::sqrt(3.0f), 1e-3f},
        {"rounded rectangle", roundRect, {2, 1.5f, 0.1f}, 12 - (4 - pi) * 0.25f, 0.02f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh = MakeBoardMesh(c.settings);
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (auto& v : mesh.vertices) {
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
        }
        EXPECT_TRUE(Near(hi, c.extent));
        EXPECT_TRUE(Near(lo, c.extent * -1.0f));
        float front = 0, back = 0;
        for (size_t t = 0; t < mesh.indices.size(); t += 3) {
            Vec3 a = mesh.vertices[mesh.indices[t]].position, b = mesh.vertices[mesh.indices[t + 1]].position,
                 d = mesh.vertices[mesh.indices[t + 2]].position;
            // Half the length of this cross product is the triangle's area, and its z sign tells
            // front from back. Side walls run parallel to z, so theirs has no z part and they
            // enter neither sum.
            Vec3 cross = Cross(b - a, d - a);
            if (cross.z > 0) front += cross.Length() / 2;
            if (cross.z < 0) back += cross.Length() / 2;
        }
        EXPECT_NEAR(front, c.frontArea, c.areaTolerance);
        EXPECT_NEAR(back, c.frontArea, c.areaTolerance);
    }
}

TEST(MeshTest, ValidateReportsBrokenContent) {
    LogCapture log;
    Mesh mesh = MakeBubbleMesh(0.5f, 0.3f, 8);
    EXPECT_TRUE(mesh.Validate("bubble"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    // An index equal to the vertex count is the first one out of range. Two valid indices follow
    // so that the list remains a whole number of triangles.
    mesh.indices.push_back(static_cast<int>(mesh.vertices.size()));
    mesh.indices.push_back(0);
    mesh.indices.push_back(1);
    mesh.blendShape.normalDeltas.pop_back();
    // Both faults must be logged, so Validate can't stop at the first one.
    EXPECT_FALSE(mesh.Validate("bubble"));
    EXPECT_TRUE(log.ContainsSubstring("outside its"));
    EXPECT_TRUE(log.ContainsSubstring("normal deltas"));
    // Deforming ignores normal deltas of the wrong size rather than reading past them.
    EXPECT_FALSE(mesh.HasNormalDeltas());
    // Positions still follow the blend shape: the apex goes from 0.3 to -0.3.
    EXPECT_NEAR(mesh.DeformedVertex(0, 1).position.z, -0.3f, 1e-5f);
}

}  // namespace
}  // namespace td
