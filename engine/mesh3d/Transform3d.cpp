/*
 * Builds world matrices and rotations by walking the parent chain anew at each call; nothing is
 * cached, so a change to an ancestor shows at once.
 */
#include "engine/mesh3d/Transform3d.h"

#include "engine/core/Errors.h"

namespace td {

namespace {
constexpr int MaxDepth = 64;
}

Mat4 Transform3d::WorldMatrix() const {
    Mat4 world = LocalMatrix();
    int depth = 0;
    for (const Transform3d* p = parent; p; p = p->parent) {
        // Sixty-three ancestors pass; the 64th trips the assertion.
        TD_ASSERT(++depth < MaxDepth, "Transform3d parents form a loop; set parent to a transform higher up");
        world = p->LocalMatrix() * world;
    }
    return world;
}

Vec3 Transform3d::WorldPosition() const { return WorldMatrix().TransformPoint({0, 0, 0}); }

Quat Transform3d::WorldRotation() const {
    Quat q = rotation;
    int depth = 0;
    for (const Transform3d* p = parent; p; p = p->parent) {
        TD_ASSERT(++depth < MaxDepth, "Transform3d parents form a loop; set parent to a transform higher up");
        // The parent goes on the left, so the child's rotation applies first.
        q = p->rotation * q;
    }
    return q.Normalized();
}

}  // namespace td
