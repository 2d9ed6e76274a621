#include "games/popit/views/PopItBoardMeshes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/Errors.h"
#include "games/popit/PopItGame.h"

namespace td {

namespace {

// Bright, toy-like; each a little darker than pure so the light still has room to brighten it.
constexpr std::array<Color, 7> Rainbow{{
    {0.96f, 0.27f, 0.33f, 1},  // red
    {1.00f, 0.56f, 0.18f, 1},  // orange
    {1.00f, 0.84f, 0.22f, 1},  // yellow
    {0.38f, 0.80f, 0.34f, 1},  // green
    {0.22f, 0.62f, 0.96f, 1},  // blue
    {0.56f, 0.40f, 0.92f, 1},  // purple
    {0.97f, 0.45f, 0.75f, 1},  // pink
}};

constexpr float BubbleRadius = 0.43f;
constexpr float BubbleHeight = 0.32f;
constexpr float Spacing = 1.0f;
constexpr float Margin = 0.4f;  // bubble edge to plate edge
constexpr float Thickness = 0.24f;
// How far in from the plate's edge its shadow reaches (the rest is always behind the plate).
constexpr float ShadowEdge = 1.0f;
// 16 around keep the domes round; 4 rings out (112 triangles) are enough for their shading and keep
// a 37-bubble board cheap to draw in software.
constexpr int BubbleSegments = 16;
constexpr int BubbleRings = 4;

void FinishRows(PopitBoardLayout& layout, int rows) {
    for (int r = 0; r < rows; ++r) layout.rowColors.push_back(PopitRowColor(r));
}

// The bubble's height along its radius, 1 at the middle and 0 at the foot, flat at both ends:
// (1 - u^Shoulder)^Foot. A higher shoulder gives a fuller dome, a foot above 1 a softer flare.
constexpr float Shoulder = 3.0f;
constexpr float Foot = 1.5f;
float Profile(float u) { return std::pow(1 - std::pow(u, Shoulder), Foot); }
float ProfileSlope(float u) {
    if (u <= 0 || u >= 1) return 0;
    return -Foot * std::pow(1 - std::pow(u, Shoulder), Foot - 1) * Shoulder * std::pow(u, Shoulder - 1);
}

}  // namespace

Color PopitRowColor(int row) {
    TD_ASSERT(row >= 0, "rows are counted from 0 at the top");
    return Rainbow[static_cast<size_t>(row) % Rainbow.size()];
}

PopitBoardLayout MakeRectBoardLayout(int columns, int rows) {
    TD_ASSERT(columns > 0 && rows > 0, "a rectangular board needs at least one bubble each way");
    PopitBoardLayout layout;
    layout.bubbleRadius = BubbleRadius;
    layout.bubbleHeight = BubbleHeight;
    layout.bubbleSegments = BubbleSegments;
    layout.bubbleRings = BubbleRings;
    layout.spacing = Spacing;
    for (int r = 0; r < rows; ++r) {
        const float y = (static_cast<float>(rows - 1) / 2 - static_cast<float>(r)) * Spacing;
        for (int c = 0; c < columns; ++c) {
            layout.bubbles.push_back({(static_cast<float>(c) - static_cast<float>(columns - 1) / 2) * Spacing, y});
            layout.rows.push_back(r);
        }
    }
    FinishRows(layout, rows);
    const float edge = 2 * (BubbleRadius + Margin);
    layout.plate.shape = BoardShape::RoundedRectangle;
    layout.plate.width = static_cast<float>(columns - 1) * Spacing + edge;
    layout.plate.height = static_cast<float>(rows - 1) * Spacing + edge;
    layout.plate.cornerRadius = BubbleRadius + Margin;  // follows the corner bubbles round
    layout.plate.thickness = Thickness;
    layout.plate.cornerSegments = 6;
    layout.plateExtent = {layout.plate.width, layout.plate.height};
    return layout;
}

PopitBoardLayout MakeHexBoardLayout(int rings) {
    TD_ASSERT(rings >= 1, "a hexagonal board needs at least one ring round its centre bubble");
    PopitBoardLayout layout;
    layout.bubbleRadius = BubbleRadius;
    layout.bubbleHeight = BubbleHeight;
    layout.bubbleSegments = BubbleSegments;
    layout.bubbleRings = BubbleRings;
    layout.spacing = Spacing;
    const float rowStep = Spacing * std::sqrt(3.0f) / 2;
    const int rows = 2 * rings + 1;
    for (int r = 0; r < rows; ++r) {
        const int fromMiddle = rings - r;  // +rings at the top
        const int count = rows - std::abs(fromMiddle);
        for (int c = 0; c < count; ++c) {
            layout.bubbles.push_back({(static_cast<float>(c) - static_cast<float>(count - 1) / 2) * Spacing,
                                      static_cast<float>(fromMiddle) * rowStep});
            layout.rows.push_back(r);
        }
    }
    FinishRows(layout, rows);
    const float sin60 = std::sqrt(3.0f) / 2;
    layout.plate.shape = BoardShape::Hexagon;
    // The flat sides keep the margin from the outer rows; the rounded corners then clear the
    // corner bubbles too, as long as the rounding is no more than radius + margin.
    layout.plate.radius = static_cast<float>(rings) * Spacing + (BubbleRadius + Margin) / sin60;
    layout.plate.cornerRadius = BubbleRadius + Margin;
    layout.plate.thickness = Thickness;
    layout.plate.cornerSegments = 6;
    layout.plateExtent = {2 * layout.plate.radius, 2 * layout.plate.radius * sin60};
    return layout;
}

PopitBoardLayout MakeBoardLayout(std::string_view popitType) {
    if (popitType == PopitModes::Hexagon) return MakeHexBoardLayout();
    TD_ASSERT(popitType == PopitModes::Rect, "a pop-it board is \"rect\" or \"hexagon\"");
    return MakeRectBoardLayout();
}

PopitBoardMeshes MakeBoardMeshes(const PopitBoardLayout& layout) {
    TD_ASSERT(!layout.rowColors.empty() && !layout.bubbles.empty(), "make the layout with a Make*BoardLayout");
    PopitBoardMeshes meshes;
    // Cut half way between neighbouring rows.
    std::vector<float> rowY(layout.rowColors.size(), 0.0f);
    for (size_t i = 0; i < layout.bubbles.size(); ++i) rowY[static_cast<size_t>(layout.rows[i])] = layout.bubbles[i].y;
    std::vector<float> cuts;
    for (size_t r = 1; r < rowY.size(); ++r) cuts.push_back((rowY[r - 1] + rowY[r]) / 2);

    std::vector<Mesh> bands = MakePlateBands(layout.plate, cuts);
    // The shadow needs only the plate's edge: inside it the plate itself covers the shadow. The rim
    // points are the outline, a piece apart.
    std::vector<Vec2> edge;
    for (const Mesh& band : bands)
        for (const MeshVertex& v : band.vertices)
            if (std::abs(v.normal.z) < 0.01f) edge.push_back(v.position.XY());
    auto nearEdge = [&](Vec2 p) {
        for (Vec2 e : edge)
            if ((e - p).Length() < ShadowEdge) return true;
        return false;
    };
    Mesh shadow;
    for (Mesh& band : bands) {
        std::vector<int> taken(band.vertices.size(), -1);  // band vertex -> shadow vertex
        for (size_t t = 0; t + 2 < band.indices.size(); t += 3) {
            const MeshVertex* corners[3];
            for (size_t k = 0; k < 3; ++k) corners[k] = &band.vertices[static_cast<size_t>(band.indices[t + k])];
            if (corners[0]->normal.z < 0.99f) continue;
            if (!nearEdge(corners[0]->position.XY()) && !nearEdge(corners[1]->position.XY()) &&
                !nearEdge(corners[2]->position.XY()))
                continue;
            for (size_t k = 0; k < 3; ++k) {
                int& at = taken[static_cast<size_t>(band.indices[t + k])];
                if (at < 0) {
                    at = static_cast<int>(shadow.vertices.size());
                    shadow.vertices.push_back(*corners[k]);
                }
                shadow.indices.push_back(at);
            }
        }
        meshes.plateRows.push_back(std::make_shared<Mesh>(std::move(band)));
    }
    meshes.shadow = std::make_shared<Mesh>(std::move(shadow));
    meshes.bubble = std::make_shared<Mesh>(
        MakeSiliconeBubbleMesh(layout.bubbleRadius, layout.bubbleHeight, layout.bubbleSegments, layout.bubbleRings));
    return meshes;
}

namespace {

struct OutlinePoint {
    Vec2 position;
    Vec2 normal;  // outwards
    // On a cut across the plate: the index of the cut, else -1.
    int cut = -1;
};

// The convex polygon (corners counter-clockwise) with each corner rounded by an arc of `segments`
// steps, and every straight stretch cut into pieces no longer than maxEdge.
std::vector<OutlinePoint> RoundedOutline(const std::vector<Vec2>& corners, float cornerRadius, int segments,
                                         float maxEdge) {
    const size_t n = corners.size();
    auto edgeNormal = [&](size_t i) {
        const Vec2 e = corners[(i + 1) % n] - corners[i];
        return Vec2{e.y, -e.x} / e.Length();
    };
    std::vector<std::vector<OutlinePoint>> arcs(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec2 before = edgeNormal((i + n - 1) % n), after = edgeNormal(i);
        Vec2 bisector = before + after;
        bisector = bisector / bisector.Length();
        const float along = bisector.x * after.x + bisector.y * after.y;
        const Vec2 centre = corners[i] - bisector * (cornerRadius / along);
        float a0 = std::atan2(before.y, before.x), a1 = std::atan2(after.y, after.x);
        if (a1 < a0) a1 += 2 * 3.14159265f;
        const int steps = cornerRadius > 0 ? std::max(1, segments) : 0;
        for (int k = 0; k <= steps; ++k) {
            const float a = steps > 0 ? Lerp(a0, a1, static_cast<float>(k) / static_cast<float>(steps)) : a1;
            const Vec2 normal{std::cos(a), std::sin(a)};
            arcs[i].push_back({centre + normal * cornerRadius, steps > 0 ? normal : after});
        }
    }
    std::vector<OutlinePoint> outline;
    for (size_t i = 0; i < n; ++i) {
        outline.insert(outline.end(), arcs[i].begin(), arcs[i].end());
        const OutlinePoint from = arcs[i].back(), to = arcs[(i + 1) % n].front();
        const int pieces = static_cast<int>(std::ceil((to.position - from.position).Length() / maxEdge));
        for (int k = 1; k < pieces; ++k)
            outline.push_back({Lerp(from.position, to.position, static_cast<float>(k) / static_cast<float>(pieces)),
                               edgeNormal(i)});
    }
    return outline;
}

// The part of the outline between two heights (either may be infinite). Crossings are worked out
// from the outline's own points, so the band above and the band below find the very same ones.
std::vector<OutlinePoint> ClipToBand(const std::vector<OutlinePoint>& outline, float lo, float hi, int loCut,
                                     int hiCut) {
    std::vector<OutlinePoint> out;
    const size_t n = outline.size();
    auto crossing = [](const OutlinePoint& a, const OutlinePoint& b, float y, int cut) {
        const float t = (y - a.position.y) / (b.position.y - a.position.y);
        const Vec2 normal = Normalize(Vec3(Lerp(a.normal, b.normal, t))).XY();
        return OutlinePoint{{Lerp(a.position.x, b.position.x, t), y}, normal, cut};
    };
    constexpr float OnCut = 1e-6f;
    for (size_t i = 0; i < n; ++i) {
        const OutlinePoint &a = outline[i], &b = outline[(i + 1) % n];
        if (a.position.y >= lo && a.position.y <= hi) {
            OutlinePoint kept = a;
            // A point right on a cut belongs to the cut, for the rim and for the band next door.
            if (loCut >= 0 && std::abs(a.position.y - lo) < OnCut) kept.cut = loCut;
            if (hiCut >= 0 && std::abs(a.position.y - hi) < OnCut) kept.cut = hiCut;
            out.push_back(kept);
        }
        // Crossings along a -> b, in the order met.
        std::vector<OutlinePoint> met;
        for (auto [y, cut] : {std::pair{lo, loCut}, std::pair{hi, hiCut}}) {
            if (cut < 0) continue;
            if ((a.position.y < y && b.position.y > y) || (a.position.y > y && b.position.y < y))
                met.push_back(crossing(a, b, y, cut));
        }
        if (met.size() == 2 && (met[1].position - a.position).Length() < (met[0].position - a.position).Length())
            std::swap(met[0], met[1]);
        out.insert(out.end(), met.begin(), met.end());
    }
    return out;
}

// Points along a cut from its left end to its right, never more than maxEdge apart; the same for
// both bands that share it.
std::vector<Vec2> AlongCut(Vec2 left, Vec2 right, float maxEdge) {
    const int pieces = std::max(1, static_cast<int>(std::ceil((right.x - left.x) / maxEdge)));
    std::vector<Vec2> points;
    for (int k = 0; k < pieces; ++k)
        points.push_back({left.x + (right.x - left.x) * static_cast<float>(k) / static_cast<float>(pieces), left.y});
    points.push_back(right);  // exactly, not a rounding away from it
    return points;
}

// One band: front and back faces zipped between its lower and upper edges, and its rim.
Mesh BandMesh(const std::vector<OutlinePoint>& polygon, float thickness, float maxEdge) {
    Mesh mesh;
    const size_t n = polygon.size();
    if (n < 3) return mesh;
    // The polygon's points with its cuts filled in, counter-clockwise.
    std::vector<Vec2> ring;
    for (size_t i = 0; i < n; ++i) {
        const OutlinePoint &a = polygon[i], &b = polygon[(i + 1) % n];
        if (a.cut >= 0 && a.cut == b.cut) {
            // Counter-clockwise, a bottom cut runs left to right and a top one right to left.
            std::vector<Vec2> along = a.position.x < b.position.x ? AlongCut(a.position, b.position, maxEdge)
                                                                  : AlongCut(b.position, a.position, maxEdge);
            if (a.position.x > b.position.x) std::reverse(along.begin(), along.end());
            ring.insert(ring.end(), along.begin(), along.end() - 1);
        } else {
            ring.push_back(a.position);
        }
    }
    // The lower chain runs from the leftmost point (lowest of them) to the rightmost (highest of
    // them) counter-clockwise; the upper chain comes back.
    const size_t m = ring.size();
    auto leftOf = [](Vec2 p, Vec2 q) { return p.x < q.x || (p.x == q.x && p.y < q.y); };
    size_t start = 0, end = 0;
    for (size_t i = 1; i < m; ++i) {
        if (leftOf(ring[i], ring[start])) start = i;
        if (leftOf(ring[end], ring[i])) end = i;
    }
    std::vector<Vec2> lower, upper;
    for (size_t i = start;; i = (i + 1) % m) {
        lower.push_back(ring[i]);
        if (i == end) break;
    }
    for (size_t i = start;; i = (i + m - 1) % m) {
        upper.push_back(ring[i]);
        if (i == end) break;
    }
    const float half = thickness / 2;
    for (float side : {1.0f, -1.0f}) {
        const int lowerFirst = static_cast<int>(mesh.vertices.size());
        for (Vec2 p : lower) mesh.vertices.push_back({Vec3(p, side * half), {0, 0, side}, {}});
        const int upperFirst = static_cast<int>(mesh.vertices.size());
        for (Vec2 p : upper) mesh.vertices.push_back({Vec3(p, side * half), {0, 0, side}, {}});
        auto triangle = [&](int a, int b, int c) {
            if (side > 0) mesh.indices.insert(mesh.indices.end(), {a, b, c});
            else mesh.indices.insert(mesh.indices.end(), {a, c, b});
        };
        // Left to right, stepping along whichever edge's next point comes first.
        size_t i = 0, j = 0;
        while (i + 1 < lower.size() || j + 1 < upper.size()) {
            const bool stepLower =
                j + 1 >= upper.size() || (i + 1 < lower.size() && lower[i + 1].x <= upper[j + 1].x);
            const int li = lowerFirst + static_cast<int>(i), uj = upperFirst + static_cast<int>(j);
            if (stepLower) {
                triangle(li, li + 1, uj);
                ++i;
            } else {
                triangle(li, uj + 1, uj);
                ++j;
            }
        }
    }
    // The rim along the outline's part of the band, not along its cuts.
    for (size_t i = 0; i < n; ++i) {
        const OutlinePoint &a = polygon[i], &b = polygon[(i + 1) % n];
        if ((a.cut >= 0 && a.cut == b.cut) || (a.position - b.position).Length() < 1e-6f) continue;
        const int first = static_cast<int>(mesh.vertices.size());
        mesh.vertices.push_back({Vec3(a.position, -half), Vec3(a.normal, 0), {}});
        mesh.vertices.push_back({Vec3(b.position, -half), Vec3(b.normal, 0), {}});
        mesh.vertices.push_back({Vec3(b.position, half), Vec3(b.normal, 0), {}});
        mesh.vertices.push_back({Vec3(a.position, half), Vec3(a.normal, 0), {}});
        mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    return mesh;
}

}  // namespace

std::vector<Mesh> MakePlateBands(const BoardMeshSettings& s, const std::vector<float>& cuts, float maxEdge) {
    TD_ASSERT(s.thickness > 0, "a board needs a positive thickness");
    TD_ASSERT(maxEdge > 0, "the plate's triangles need a positive size");
    TD_ASSERT(std::is_sorted(cuts.rbegin(), cuts.rend()), "give the cuts from the top down");
    std::vector<Vec2> corners;
    float maxCorner = 0;
    if (s.shape == BoardShape::Hexagon) {
        TD_ASSERT(s.radius > 0, "a hexagon board needs a positive radius");
        for (int i = 0; i < 6; ++i) {
            const float a = DegToRad(60.0f * static_cast<float>(i));
            corners.push_back({s.radius * std::cos(a), s.radius * std::sin(a)});
        }
        maxCorner = s.radius * std::sqrt(3.0f) / 2;
    } else {
        TD_ASSERT(s.width > 0 && s.height > 0, "a rectangular board needs a positive width and height");
        const float hw = s.width / 2, hh = s.height / 2;
        corners = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        maxCorner = std::min(hw, hh);
    }
    const float cornerRadius = std::clamp(s.cornerRadius, 0.0f, maxCorner);
    const auto outline = RoundedOutline(corners, cornerRadius, s.cornerSegments, maxEdge);
    constexpr float Far = std::numeric_limits<float>::infinity();
    std::vector<Mesh> bands;
    for (size_t b = 0; b <= cuts.size(); ++b) {
        const float hi = b == 0 ? Far : cuts[b - 1], lo = b == cuts.size() ? -Far : cuts[b];
        const int hiCut = b == 0 ? -1 : static_cast<int>(b - 1), loCut = b == cuts.size() ? -1 : static_cast<int>(b);
        bands.push_back(BandMesh(ClipToBand(outline, lo, hi, loCut, hiCut), s.thickness, maxEdge));
    }
    return bands;
}

Mesh MakeSiliconeBubbleMesh(float radius, float height, int segments, int rings) {
    TD_ASSERT(radius > 0 && height > 0, "a bubble needs a positive radius and height");
    TD_ASSERT(segments >= 3 && rings >= 2, "a bubble needs at least 3 segments around and 2 rings out");
    constexpr float Pi = 3.14159265358979f;
    Mesh mesh;
    auto& shape = mesh.blendShape;
    auto add = [&](float u, float around) {
        const float z = height * Profile(u);
        const Vec3 p{radius * u * std::cos(around), radius * u * std::sin(around), z};
        // d z / d rho never runs away, so the normal is never flat: half pushed (a disc) it still faces up.
        const float slope = height / radius * ProfileSlope(u);
        const Vec3 n = Normalize({-slope * std::cos(around), -slope * std::sin(around), 1});
        mesh.vertices.push_back({p, n, {0.5f + p.x / (2 * radius), 0.5f - p.y / (2 * radius)}});
        // Pushed: the same surface mirrored through the plate, still seen from the front.
        shape.positionDeltas.push_back({0, 0, -2 * z});
        shape.normalDeltas.push_back({-2 * n.x, -2 * n.y, 0});
    };
    add(0, 0);
    // Rings crowd towards the foot, where the profile bends most.
    for (int ring = 1; ring <= rings; ++ring) {
        const float u = std::sin(Pi / 2 * static_cast<float>(ring) / static_cast<float>(rings));
        for (int j = 0; j < segments; ++j) add(u, 2 * Pi * static_cast<float>(j) / static_cast<float>(segments));
    }
    auto at = [&](int ring, int j) { return 1 + (ring - 1) * segments + (j % segments); };
    for (int j = 0; j < segments; ++j) mesh.indices.insert(mesh.indices.end(), {0, at(1, j), at(1, j + 1)});
    for (int ring = 1; ring < rings; ++ring)
        for (int j = 0; j < segments; ++j) {
            const int a = at(ring, j), b = at(ring + 1, j), b1 = at(ring + 1, j + 1), a1 = at(ring, j + 1);
            mesh.indices.insert(mesh.indices.end(), {a, b, b1, a, b1, a1});
        }
    return mesh;
}

}  // namespace td
