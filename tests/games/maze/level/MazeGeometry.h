#pragma once
// Distances between the character's disc and the wall boxes, for solvability checks.
#include <algorithm>
#include <cmath>

#include "games/maze/level/MazeLevel.h"

namespace td::maze_geometry {

inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// The wall as a box centred on the origin: a point in its frame, and its half sizes.
struct LocalBox {
    Vec2 origin, u, v;
    float hx = 0, hy = 0;
    explicit LocalBox(const MazeWall& w) {
        Vec2 d = w.to - w.from;
        float length = d.Length();
        u = d / length;
        v = {-u.y, u.x};
        origin = (w.from + w.to) * 0.5f;
        hx = length / 2;
        hy = w.thickness / 2;
    }
    Vec2 ToLocal(Vec2 p) const { return {Dot(p - origin, u), Dot(p - origin, v)}; }
};

inline float PointToBox(Vec2 p, float hx, float hy) {
    const float qx = std::abs(p.x) - hx, qy = std::abs(p.y) - hy;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
}

inline float PointToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = Dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).Length();
}

// How far a point is from the wall's surface; negative inside it.
inline float DistanceToWall(Vec2 p, const MazeWall& wall) {
    LocalBox box(wall);
    return PointToBox(box.ToLocal(p), box.hx, box.hy);
}

// The least distance from any point of segment a-b to the wall's box (0 when they cross).
inline float SegmentToWall(Vec2 a, Vec2 b, const MazeWall& wall) {
    LocalBox box(wall);
    const Vec2 la = box.ToLocal(a), lb = box.ToLocal(b);
    // Slab clipping: does the segment enter the box?
    float t0 = 0, t1 = 1;
    const Vec2 d = lb - la;
    bool crosses = true;
    for (int axis = 0; axis < 2 && crosses; ++axis) {
        const float start = axis ? la.y : la.x, delta = axis ? d.y : d.x, half = axis ? box.hy : box.hx;
        if (std::abs(delta) < 1e-9f) {
            if (std::abs(start) > half) crosses = false;
            continue;
        }
        float e0 = (-half - start) / delta, e1 = (half - start) / delta;
        if (e0 > e1) std::swap(e0, e1);
        t0 = std::max(t0, e0);
        t1 = std::min(t1, e1);
        if (t0 > t1) crosses = false;
    }
    if (crosses) return 0;
    float best = std::min(PointToBox(la, box.hx, box.hy), PointToBox(lb, box.hx, box.hy));
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) best = std::min(best, PointToSegment({sx * box.hx, sy * box.hy}, la, lb));
    return best;
}

inline float Clearance(Vec2 p, const MazeLevel& level) {
    float best = 1e9f;
    for (const auto& wall : level.walls) best = std::min(best, DistanceToWall(p, wall));
    return best;
}

}  // namespace td::maze_geometry
