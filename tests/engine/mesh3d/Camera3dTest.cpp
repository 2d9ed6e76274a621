/*
 * Checks that a perspective camera's projection to pixels and its rays back out of pixels agree
 * with each other. Points go through WorldToScreen and are compared with known pixels, or the
 * pixel is fed to ScreenPointToRay and the ray must meet the point again. The poses come from the
 * default placement, from LookAt or from a parent transform, so a sign or aspect error in one
 * direction shows up against the other.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/mesh3d/Camera3d.h"
#include "tests/engine/mesh3d/Mesh3dTestUtil.h"

namespace td {
namespace {

using test::Near;

// The expected centre (400, 300) used below is half of this size; change both together.
constexpr Vec2 Screen{800, 600};

TEST(PerspectiveCamera3dTest, ProjectsTheViewAxisToTheCentreAndKeepsLeftRightUpDown) {
    PerspectiveCamera3d camera;  // at (0, 0, 10), looking down -z
    EXPECT_TRUE(Near(camera.WorldToScreen({0, 0, 0}, Screen), {400, 300}));
    EXPECT_TRUE(Near(camera.WorldToScreen({0, 0, -30}, Screen), {400, 300}));
    Vec2 right = camera.WorldToScreen({1, 0, 0}, Screen);
    EXPECT_GT(right.x, 400);
    EXPECT_NEAR(right.y, 300, 1e-3f);
    Vec2 up = camera.WorldToScreen({0, 1, 0}, Screen);
    EXPECT_LT(up.y, 300);  // top-left origin
    // Perspective: the same offset further away lands nearer the centre.
    EXPECT_LT(camera.WorldToScreen({1, 0, -10}, Screen).x, right.x);
    // Depth is measured along the viewing direction from z = 10, so the origin lies 10 ahead and a
    // point at z = 11 comes out negative.
    EXPECT_NEAR(camera.ViewDepth({0, 0, 0}), 10, 1e-4f);
    EXPECT_LT(camera.ViewDepth({0, 0, 11}), 0);
}

TEST(PerspectiveCamera3dTest, ScreenCentreRayPointsForward) {
    PerspectiveCamera3d camera;
    camera.LookAt({3, 4, 8}, {0.5f, -1, 0});
    Ray3d ray = camera.ScreenPointToRay({400, 300}, Screen);
    EXPECT_TRUE(Near(ray.origin, {3, 4, 8}));
    EXPECT_TRUE(Near(ray.direction, Normalize(Vec3{0.5f, -1, 0} - Vec3{3, 4, 8})));
    EXPECT_TRUE(Near(ray.direction, camera.Forward()));
    EXPECT_TRUE(Near(camera.WorldToScreen({0.5f, -1, 0}, Screen), {400, 300}));
}

TEST(PerspectiveCamera3dTest, TopEdgeRayIsHalfTheFieldOfViewAboveForward) {
    PerspectiveCamera3d camera;
    camera.fieldOfView = 60;
    Ray3d top = camera.ScreenPointToRay({400, 0}, Screen);
    // The angle covers the vertical field: 60 degrees across the height leaves 30 between the axis
    // and the top edge. The acos holds only because both directions have unit length.
    EXPECT_NEAR(std::acos(Dot(top.direction, camera.Forward())), DegToRad(30), 1e-4f);
    EXPECT_GT(top.direction.y, 0);
}

TEST(PerspectiveCamera3dTest, RayThroughAProjectedPointPassesThroughThePoint) {
    struct Case {
        const char* name;
        float fov;
        Vec2 screen;
        Vec3 eye, target;
        Vec3 point;
    } cases[] = {
        {"straight", 40, Screen, {0, 0, 10}, {0, 0, 0}, {1.5f, -0.7f, 0.3f}},
        {"tilted wide", 60, {1280, 720}, {0, 6, 7}, {0, 0, 0}, {-2, 0.2f, 1}},
        {"tall screen", 35, {600, 1000}, {-4, 2, 5}, {0, 0, -1}, {0.4f, 1.1f, -2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PerspectiveCamera3d camera;
        camera.fieldOfView = c.fov;
        camera.LookAt(c.eye, c.target);
        Ray3d ray = camera.ScreenPointToRay(camera.WorldToScreen(c.point, c.screen), c.screen);
        // The dot product gives the distance along the unit direction to the spot on the ray
        // closest to the point. If the ray really passes through the point, At(along) lands on it,
        // and a positive value puts it ahead of the camera.
        float along = Dot(c.point - ray.origin, ray.direction);
        EXPECT_GT(along, 0);
        EXPECT_TRUE(Near(ray.At(along), c.point, 1e-3f));
    }
}

TEST(PerspectiveCamera3dTest, ParentedCameraUsesItsWorldTransform) {
    Transform3d rig;
    rig.SetEulerDegrees({0, 180, 0});
    PerspectiveCamera3d camera;  // (0, 0, 10) in the rig: (0, 0, -10) in the world, looking at +z
    camera.transform.parent = &rig;
    EXPECT_TRUE(Near(camera.Forward(), {0, 0, 1}));
    EXPECT_TRUE(Near(camera.WorldToScreen({0, 0, 0}, Screen), {400, 300}));
    // Turned round, world +x is on the left.
    EXPECT_LT(camera.WorldToScreen({1, 0, 0}, Screen).x, 400);
    EXPECT_TRUE(Near(camera.ScreenPointToRay({400, 300}, Screen).origin, {0, 0, -10}));
}

}  // namespace
}  // namespace td
