/*
 * Measures the generated pop-it geometry: where the bubbles sit, how the bubble mesh deforms, and
 * how the plate is cut into row bands with a shadow behind. The uncut plate from MakeBoardMesh is
 * the yardstick: bubbles must fit inside it, and the bands must fill the same area on both faces.
 * Faces are told apart by normal.z, near 1 for the front, near -1 for the back and near 0 for the
 * rim, so most loops start by skipping triangles or vertices of the wrong kind.
 */
#include "games/popit/views/PopItBoardMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/mesh3d/Math3d.h"

namespace td::testing {
namespace {

// Tries p against each front triangle by the signs of three edge tests. Points on an edge count as
// inside. The triangles must run counterclockwise seen from +z, or points within them would be
// rejected.
bool InsideConvexOutline(const Mesh& plate, Vec2 p) {
    // The front face is a fan round vertex 0 at the middle; p is inside when some fan triangle holds it.
    for (size_t t = 0; t + 2 < plate.indices.size(); t += 3) {
        const Vec3 a = plate.vertices[plate.indices[t]].position, b = plate.vertices[plate.indices[t + 1]].position,
                   c = plate.vertices[plate.indices[t + 2]].position;
        if (a.z <= 0 || b.z <= 0 || c.z <= 0 || plate.vertices[plate.indices[t]].normal.z < 0.99f) continue;
        // Twice the signed area of u, v, p: positive when p lies left of the edge from u to v.
        // With u (0, 0), v (1, 0) and p (0, 1) it is 1 * 1 - 0 * 0 = 1.
        auto side = [&](Vec3 u, Vec3 v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
        if (side(a, b) >= 0 && side(b, c) >= 0 && side(c, a) >= 0) return true;
    }
    return false;
}

TEST(PopItBoardMeshesTest, BoardsHoldTheirBubblesInRainbowRowsWithRoomBetween) {
    struct Case {
        const char* name;
        PopitBoardLayout layout;
        size_t bubbles;
        std::vector<size_t> perRow;
    };
    // Each board is built directly and by name, and both must give the same counts. The hexagon's
    // rows add up to 4 + 5 + 6 + 7 + 6 + 5 + 4 = 37.
    const Case cases[] = {
        {"rect 6x5", MakeRectBoardLayout(), 30, {6, 6, 6, 6, 6}},
        {"hexagon", MakeHexBoardLayout(), 37, {4, 5, 6, 7, 6, 5, 4}},
        {"rect by name", MakeBoardLayout("rect"), 30, {6, 6, 6, 6, 6}},
        {"hexagon by name", MakeBoardLayout("hexagon"), 37, {4, 5, 6, 7, 6, 5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PopitBoardLayout& l = c.layout;
        ASSERT_EQ(l.bubbles.size(), c.bubbles);
        // rows runs parallel to bubbles, giving each bubble's row number. These checks are fatal
        // because the loop below indexes by them.
        ASSERT_EQ(l.rows.size(), c.bubbles);
        ASSERT_EQ(static_cast<size_t>(l.RowCount()), c.perRow.size());
        std::vector<size_t> perRow(c.perRow.size(), 0);
        for (size_t i = 0; i < l.bubbles.size(); ++i) {
            ++perRow[static_cast<size_t>(l.rows[i])];
            // Looking at the previous bubble is enough because bubbles are stored row by row.
            // Board y grows upwards, so the next row down has the smaller y.
            if (i > 0 && l.rows[i] == l.rows[i - 1]) {
                EXPECT_GT(l.bubbles[i].x, l.bubbles[i - 1].x) << "left to right, bubble " << i;
                EXPECT_EQ(l.bubbles[i].y, l.bubbles[i - 1].y) << "a row is level, bubble " << i;
            }
            if (i > 0 && l.rows[i] != l.rows[i - 1]) {
                EXPECT_LT(l.bubbles[i].y, l.bubbles[i - 1].y) << "top down";
            }
        }
        EXPECT_EQ(perRow, c.perRow);
        std::set<std::tuple<float, float, float>> colors;
        for (const Color& row : l.rowColors) colors.insert({row.r, row.g, row.b});
        EXPECT_EQ(colors.size(), l.rowColors.size()) << "every row its own colour";

        // No two bubbles touch, and each sits whole on the plate with a rim to spare.
        const Mesh plate = MakeBoardMesh(l.plate);
        for (size_t i = 0; i < l.bubbles.size(); ++i) {
            for (size_t j = i + 1; j < l.bubbles.size(); ++j)
                ASSERT_GT((l.bubbles[i] - l.bubbles[j]).Length(), 2 * l.bubbleRadius + 0.05f) << i << " and " << j;
            // Sixteen points, 22.5 degrees apart, on a circle 0.1 wider than the bubble. For k = 4
            // the point is straight above the middle.
            for (int k = 0; k < 16; ++k) {
                const float a = 2 * 3.14159265f * static_cast<float>(k) / 16;
                const Vec2 edge = l.bubbles[i] + Vec2{std::cos(a), std::sin(a)} * (l.bubbleRadius + 0.1f);
                ASSERT_TRUE(InsideConvexOutline(plate, edge)) << "bubble " << i << " leaves the plate";
            }
        }
    }
}

TEST(PopItBoardMeshesTest, TheBubbleIsASoftDomeThatPushesThroughToADip) {
    const float radius = 0.43f, height = 0.32f;
    const Mesh bubble = MakeSiliconeBubbleMesh(radius, height, 16, 6);
    ASSERT_TRUE(bubble.Validate("bubble"));
    ASSERT_TRUE(bubble.HasNormalDeltas());
    EXPECT_EQ(bubble.TriangleCount(), 176u);  // a whole board draws quickly in software
    std::vector<MeshVertex> up, half, pushed;
    // Weight 0 is the dome, 1 the dip and 0.5 the midpoint between them. Vertex order is the same
    // in all three results, so one index follows one vertex through the push.
    bubble.Deform(0, up);
    bubble.Deform(0.5f, half);
    bubble.Deform(1, pushed);
    for (size_t i = 0; i < up.size(); ++i) {
        SCOPED_TRACE(i);
        const Vec3 p = up[i].position;
        const float rho = std::hypot(p.x, p.y);
        ASSERT_LE(rho, radius + 1e-5f);
        ASSERT_GE(p.z, 0.0f);
        ASSERT_LE(p.z, height + 1e-5f);
        EXPECT_NEAR(pushed[i].position.z, -p.z, 1e-5f);
        // Never a flat normal, so the half-way disc still faces the light.
        EXPECT_GT(up[i].normal.z, 0.2f);
        // Heights z and -z average to 0, so half-way through the push the whole bubble is a flat
        // disc.
        EXPECT_NEAR(half[i].position.z, 0.0f, 1e-5f);
        EXPECT_NEAR(half[i].normal.z, 1.0f, 1e-4f);
        // The dome leans out from its middle; the dip leans in.
        if (rho > 1e-4f && rho < radius * 0.99f) {
            // The dot product with the position gives the lean away from the middle. The very
            // middle is left out because its outward direction is zero, and the foot because its
            // normal is level with the plate's; neither could pass a strict comparison.
            EXPECT_GT(up[i].normal.x * p.x + up[i].normal.y * p.y, 0.0f);
            EXPECT_LT(pushed[i].normal.x * p.x + pushed[i].normal.y * p.y, 0.0f);
        }
        // The foot flares into the plate: level with it, at its height.
        if (rho > radius * 0.999f) {
            EXPECT_NEAR(p.z, 0.0f, 1e-4f);
            EXPECT_NEAR(up[i].normal.z, 1.0f, 1e-3f);
        }
    }
    EXPECT_NEAR(up[0].position.z, height, 1e-5f);
    // The boards' own bubble stays modest: a 37-bubble board is drawn in software every frame.
    for (const PopitBoardLayout& layout : {MakeRectBoardLayout(), MakeHexBoardLayout()})
        EXPECT_LE(MakeBoardMeshes(layout).bubble->TriangleCount(), 120u);
}

// What the software rasteriser pays for a face: the bounding boxes of its triangles.
TEST(PopItBoardMeshesTest, ThePlateComesInRowBandsOfSmallEvenTriangles) {
    for (const PopitBoardLayout& layout : {MakeRectBoardLayout(), MakeHexBoardLayout()}) {
        SCOPED_TRACE(layout.plate.shape == BoardShape::Hexagon ? "hexagon" : "rect");
        const PopitBoardMeshes meshes = MakeBoardMeshes(layout);
        ASSERT_EQ(static_cast<int>(meshes.plateRows.size()), layout.RowCount());
        const Mesh reference = MakeBoardMesh(layout.plate);
        // A triangle fills at most half its bounding box, so boxes is at least twice area. The
        // limit of 2.6 below therefore leaves little room for long slanted slivers.
        struct Face {
            float area = 0, boxes = 0;
        };
        // side is 1 for the front and -1 for the back. It flips the sign of both the normal and
        // the winding, so one routine measures either face.
        auto addFace = [](const Mesh& m, float side, Face& face) {
            for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
                const MeshVertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]],
                                 &c = m.vertices[m.indices[t + 2]];
                if (a.normal.z * side < 0.99f) continue;
                const float cross = (b.position.x - a.position.x) * (c.position.y - a.position.y) -
                                    (b.position.y - a.position.y) * (c.position.x - a.position.x);
                // The small tolerance lets triangles of no area through.
                EXPECT_GE(cross * side, -1e-6f) << "a triangle wound against its face";
                face.area += std::abs(cross) / 2;
                face.boxes += (std::max({a.position.x, b.position.x, c.position.x}) -
                               std::min({a.position.x, b.position.x, c.position.x})) *
                              (std::max({a.position.y, b.position.y, c.position.y}) -
                               std::min({a.position.y, b.position.y, c.position.y}));
            }
        };
        for (float side : {1.0f, -1.0f}) {
            Face bands, whole;
            for (const auto& band : meshes.plateRows) addFace(*band, side, bands);
            addFace(reference, side, whole);
            EXPECT_NEAR(bands.area, whole.area, whole.area * 0.01f) << "the same outline, filled, no overlaps";
            EXPECT_LT(bands.boxes, 2.6f * bands.area);
            EXPECT_LT(bands.boxes, whole.boxes / 2);
        }
        // The shadow is the front's edge only (the plate hides the rest): it covers every point near
        // the outline and much less than the whole.
        Face shadow, front;
        addFace(*meshes.shadow, 1, shadow);
        addFace(reference, 1, front);
        EXPECT_LT(shadow.area, 0.75f * front.area);
        // Unlike InsideConvexOutline this allows a small negative value, so rounding cannot lose a
        // point lying on an edge shared by two triangles.
        auto covered = [&](Vec2 p) {
            const Mesh& m = *meshes.shadow;
            for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
                const Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
                           c = m.vertices[m.indices[t + 2]].position;
                auto side = [&](Vec3 u, Vec3 v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
                if (side(a, b) >= -1e-6f && side(b, c) >= -1e-6f && side(c, a) >= -1e-6f) return true;
            }
            return false;
        };
        for (const MeshVertex& v : reference.vertices) {
            if (std::abs(v.normal.z) > 0.01f) continue;  // the rim: the outline
            // Moves each outline vertex 0.6 inwards against its normal: one at x = 3 facing (1, 0,
            // 0) is tested at x = 2.4.
            const Vec2 inset = v.position.XY() - v.normal.XY() * 0.6f;
            EXPECT_TRUE(covered(inset)) << inset.x << ", " << inset.y;
        }
        for (size_t r = 0; r < meshes.plateRows.size(); ++r) {
            SCOPED_TRACE(r);
            const Mesh& band = *meshes.plateRows[r];
            ASSERT_TRUE(band.Validate("band"));
            float lo = 1e9f, hi = -1e9f;
            for (const MeshVertex& v : band.vertices) lo = std::min(lo, v.position.y), hi = std::max(hi, v.position.y);
            // Each band holds its own row's bubbles and keeps clear of the next rows'.
            for (size_t i = 0; i < layout.bubbles.size(); ++i) {
                const float y = layout.bubbles[i].y;
                // A bubble of this row must fit whole between the band's lowest and highest
                // points. For other rows it is the bubble's middle that must lie outside, with a
                // little tolerance at the cuts.
                if (layout.rows[i] == static_cast<int>(r)) {
                    EXPECT_TRUE(y - layout.bubbleRadius > lo && y + layout.bubbleRadius < hi) << "bubble " << i;
                } else {
                    EXPECT_FALSE(y > lo + 1e-4f && y < hi - 1e-4f) << "bubble " << i;
                }
            }
            // The rim faces out.
            for (size_t t = 0; t + 2 < band.indices.size(); t += 3) {
                const MeshVertex &a = band.vertices[band.indices[t]], &b = band.vertices[band.indices[t + 1]],
                                 &c = band.vertices[band.indices[t + 2]];
                if (std::abs(a.normal.z) > 0.01f) continue;
                const Vec3 n = Cross(b.position - a.position, c.position - a.position);
                // A triangle of no area has no direction to compare.
                if (n.Length() < 1e-6f) continue;
                // The winding must agree with the stored normal, and the normal must point away
                // from the board's middle at (0, 0). A wall along the lower cut of the top band
                // would face down while sitting above the middle, and so fail the second check.
                EXPECT_GT(Dot(n, a.normal), 0.0f);
                EXPECT_GT(Dot(Vec3(a.position.XY(), 0), a.normal), 0.0f);
            }
        }
        // Neighbours meet point for point along their cut, so no pinholes open between the colours.
        for (size_t r = 1; r < meshes.plateRows.size(); ++r) {
            const Mesh &above = *meshes.plateRows[r - 1], &below = *meshes.plateRows[r];
            // The cut is the lowest y of the upper band. Coordinates are compared exactly, since
            // even a rounding difference between neighbours could open a gap.
            float cut = 1e9f;
            for (const MeshVertex& v : above.vertices) cut = std::min(cut, v.position.y);
            std::set<std::pair<float, float>> top, bottom;
            for (const MeshVertex& v : above.vertices)
                if (v.position.y == cut && v.normal.z > 0.99f) bottom.insert({v.position.x, v.position.y});
            for (const MeshVertex& v : below.vertices)
                if (v.position.y == cut && v.normal.z > 0.99f) top.insert({v.position.x, v.position.y});
            // A cut has at least its two ends. This also keeps two empty sets from passing as
            // equal.
            EXPECT_GE(bottom.size(), 2u);
            EXPECT_EQ(bottom, top) << "cut " << r;
        }
    }
}

}  // namespace
}  // namespace td::testing
