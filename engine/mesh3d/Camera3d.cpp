/*
 * Turns a camera's transform and lens settings into matrices, and converts between world points
 * and pixels. WorldToScreen sends a point through view, then projection, then the divide by w;
 * ScreenPointToRay runs the same mapping backwards without inverting a matrix, so the two must
 * keep matching pixel formulas and the same AspectOf. Nothing is cached, so a changed field counts
 * from the next call.
 */
#include "engine/mesh3d/Camera3d.h"

#include <cmath>

namespace td {

namespace {
float AspectOf(Vec2 screenSize) { return screenSize.y > 0 ? screenSize.x / screenSize.y : 1; }
}

void PerspectiveCamera3d::LookAt(Vec3 eye, Vec3 target, Vec3 up) {
    transform.position = eye;
    transform.rotation = Quat::LookRotation(target - eye, up);
}

Mat4 PerspectiveCamera3d::ViewMatrix() const {
    // A camera's transform is rigid in practice; a singular one (scale 0) shows nothing sensible anyway.
    return transform.WorldMatrix().TryInverse().value_or(Mat4{});
}

Mat4 PerspectiveCamera3d::ProjectionMatrix(float aspect) const {
    return Mat4::Perspective(fieldOfView, aspect, nearPlane, farPlane);
}

float PerspectiveCamera3d::ViewDepth(Vec3 world) const { return -ViewMatrix().TransformPoint(world).z; }

Vec2 PerspectiveCamera3d::WorldToScreen(Vec3 world, Vec2 screenSize) const {
    Vec4 clip = (ProjectionMatrix(AspectOf(screenSize)) * ViewMatrix()) * Vec4{world.x, world.y, world.z, 1};
    // clip.w is the depth in front of the camera, so a point in the camera's own plane would
    // divide by zero.
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    float ndcX = clip.x / w, ndcY = clip.y / w;
    return {(ndcX + 1) / 2 * screenSize.x, (1 - ndcY) / 2 * screenSize.y};
}

Ray3d PerspectiveCamera3d::ScreenPointToRay(Vec2 screen, Vec2 screenSize) const {
    float ndcX = screenSize.x > 0 ? screen.x / screenSize.x * 2 - 1 : 0;
    float ndcY = screenSize.y > 0 ? 1 - screen.y / screenSize.y * 2 : 0;
    float tanHalf = std::tan(DegToRad(fieldOfView) / 2);
    // A point on the plane one unit ahead, where the view reaches tanHalf up and down.
    Vec3 local{ndcX * tanHalf * AspectOf(screenSize), ndcY * tanHalf, -1};
    Mat4 world = transform.WorldMatrix();
    return {world.TransformPoint({0, 0, 0}), Normalize(world.TransformDirection(local))};
}

}  // namespace td
