/*
 * Checks the matrix, quaternion and transform arithmetic that the mesh layer builds on. Most cases
 * push a simple vector through a rotation or matrix and compare it with a result that can be
 * worked out by hand. Others compare two routes to the same answer, such as a quaternion with the
 * matrix made from it, or a camera's view matrix with a directly built one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/mesh3d/Camera3d.h"
#include "engine/mesh3d/Transform3d.h"
#include "tests/engine/mesh3d/Mesh3dTestUtil.h"

namespace td {
namespace {

using test::Near;

TEST(Mat4Test, InverseUndoesEveryKindOfMatrix) {
    struct Case {
        const char* name;
        Mat4 m;
    } cases[] = {
        {"translate", Mat4::Translate({1, -2, 3})},
        {"trs", Mat4::TRS({4, 5, -6}, Quat::Euler({30, -45, 60}), {2, 0.5f, 3})},
        {"mirror", Mat4::Scale({-1, 1, 1}) * Mat4::RotateY(33)},
        {"look-at", Mat4::LookAt({3, 4, 8}, {0, -1, 0})},
        {"projection", Mat4::Perspective(50, 1.5f, 0.1f, 100) * Mat4::LookAt({0, 2, 9}, {1, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto inverse = c.m.TryInverse();
        ASSERT_TRUE(inverse.has_value());
        // Both orders are tried, so a result that only undoes the matrix from one side fails.
        EXPECT_TRUE((c.m * *inverse).NearlyEquals(Mat4::Identity(), 1e-4f));
        EXPECT_TRUE((*inverse * c.m).NearlyEquals(Mat4::Identity(), 1e-4f));
    }
    // Flattening y loses information: the determinant is 0 and the result must be empty instead of
    // full of infinities.
    EXPECT_FALSE(Mat4::Scale({1, 0, 1}).TryInverse().has_value());
}

TEST(Mat4Test, ProductAppliesTheRightHandMatrixFirst) {
    // Rotate (1,0,0) to (0,1,0), then move it along x.
    EXPECT_TRUE(Near((Mat4::Translate({1, 0, 0}) * Mat4::RotateZ(90)).TransformPoint({1, 0, 0}), {1, 1, 0}));
    // Move to (2,0,0), then rotate to (0,2,0).
    EXPECT_TRUE(Near((Mat4::RotateZ(90) * Mat4::Translate({1, 0, 0})).TransformPoint({1, 0, 0}), {0, 2, 0}));
    // Directions ignore the translation.
    EXPECT_TRUE(Near(Mat4::Translate({5, 5, 5}).TransformDirection({0, 0, 1}), {0, 0, 1}));
    EXPECT_LT(Mat4::Scale({-1, 1, 1}).Determinant(), 0);
    // Rotation and translation leave volume alone, so only the scale counts: 2 * 3 * 4 = 24.
    EXPECT_NEAR(Mat4::TRS({1, 2, 3}, Quat::Euler({10, 20, 30}), {2, 3, 4}).Determinant(), 24, 1e-3f);
}

TEST(QuatTest, EulerTurnsAboutZThenXThenY) {
    struct Case {
        Vec3 degrees;
        Vec3 in, out;
    } cases[] = {
        {{0, 180, 0}, {1, 0, 1}, {-1, 0, -1}},  // the board turned over
        {{0, 90, 0}, {0, 0, -1}, {-1, 0, 0}},
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},  // x first: up to +z, then y: +z to +x
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees.x << "," << c.degrees.y << "," << c.degrees.z);
        Quat q = Quat::Euler(c.degrees);
        EXPECT_TRUE(Near(q.Rotate(c.in), c.out));
        EXPECT_TRUE(Near(Mat4::Rotate(q).TransformDirection(c.in), c.out));
    }
}

TEST(QuatTest, LookRotationPointsMinusZAlongForward) {
    struct Case {
        // The last two rows look straight down and up, parallel to the y axis, where a cross
        // product with that axis is zero and gives no sideways direction.
        Vec3 forward;
    } cases[] = {{{0, 0, -1}}, {{0, 0, 1}}, {{1, 0, 0}}, {{0.3f, -0.4f, -1}}, {{0, -1, 0}}, {{0, 1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forward.x << "," << c.forward.y << "," << c.forward.z);
        Quat q = Quat::LookRotation(c.forward);
        EXPECT_TRUE(Near(q.Rotate({0, 0, -1}), Normalize(c.forward)));
        // Still a pure rotation: up stays at right angles to forward.
        EXPECT_NEAR(Dot(q.Rotate({0, 1, 0}), Normalize(c.forward)), 0, 1e-4f);
    }
}

TEST(QuatTest, SlerpTurnsHalfwayTheShortWay) {
    Quat half = Quat::Slerp({}, Quat::AxisAngle({0, 1, 0}, 120), 0.5f);
    // Half of 120 degrees is 60, which takes (1,0,0) to (cos 60, 0, -sin 60).
    EXPECT_TRUE(Near(half.Rotate({1, 0, 0}), {0.5f, 0, -std::sqrt(3.0f) / 2}));
    Quat q = Quat::AxisAngle({0, 0, 1}, 170);
    Quat negated{-q.x, -q.y, -q.z, -q.w};  // the same rotation
    // A component-wise midpoint of these two is all zeros, which is no rotation, so the sign has
    // to be dealt with before blending.
    EXPECT_TRUE(Near(Quat::Slerp(q, negated, 0.5f).Rotate({1, 0, 0}), q.Rotate({1, 0, 0})));
}

TEST(Transform3dTest, ChildFollowsItsFlippedParent) {
    Transform3d board{{0, 0, 5}};
    Transform3d bubble{{1, 0, 0.5f}};
    bubble.parent = &board;
    EXPECT_TRUE(Near(bubble.WorldPosition(), {1, 0, 5.5f}));
    board.SetEulerDegrees({0, 180, 0});
    EXPECT_TRUE(Near(bubble.WorldPosition(), {-1, 0, 4.5f}));
    // The bubble's dome now points away from +z.
    EXPECT_TRUE(Near(bubble.TransformDirection({0, 0, 1}), {0, 0, -1}));
    EXPECT_TRUE(Near(bubble.Forward(), {0, 0, 1}));
    board.scale = {2, 2, 2};
    // The child's offset is scaled, then turned, then moved: (1, 0, 0.5) becomes (2, 0, 1), then
    // (-2, 0, -1), and adding z = 5 gives (-2, 0, 4).
    EXPECT_TRUE(Near(bubble.WorldPosition(), {-2, 0, 4}));
}

TEST(Transform3dTest, CameraLookAtMatchesTheLookAtViewMatrix) {
    PerspectiveCamera3d camera;
    camera.LookAt({3, 4, 8}, {0.5f, -1, 0});
    EXPECT_TRUE(camera.ViewMatrix().NearlyEquals(Mat4::LookAt({3, 4, 8}, {0.5f, -1, 0}), 1e-4f));
}

}  // namespace
}  // namespace td
