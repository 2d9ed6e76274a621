#pragma once
// Position, rotation and scale of a 3D thing, optionally below a parent (bubbles below their board).
#include "engine/mesh3d/Math3d.h"

namespace td {

class Transform3d {
public:
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    // Not owned; must outlive this transform. The board's transform is the bubbles' parent.
    const Transform3d* parent = nullptr;

    Transform3d() = default;
    explicit Transform3d(Vec3 position_, Quat rotation_ = {}, Vec3 scale_ = {1, 1, 1})
        : position(position_), rotation(rotation_), scale(scale_) {}

    // Degrees about z, then x, then y.
    void SetEulerDegrees(Vec3 degrees) { rotation = Quat::Euler(degrees); }

    Mat4 LocalMatrix() const { return Mat4::TRS(position, rotation, scale); }
    Mat4 WorldMatrix() const;
    Vec3 WorldPosition() const;
    Quat WorldRotation() const;
    Vec3 TransformPoint(Vec3 local) const { return WorldMatrix().TransformPoint(local); }
    Vec3 TransformDirection(Vec3 local) const { return WorldMatrix().TransformDirection(local); }
    // Unit vectors of the local axes in world space; forward is -z.
    Vec3 Forward() const { return Normalize(WorldRotation().Rotate({0, 0, -1})); }
    Vec3 Up() const { return Normalize(WorldRotation().Rotate({0, 1, 0})); }
    Vec3 Right() const { return Normalize(WorldRotation().Rotate({1, 0, 0})); }
};

}  // namespace td
