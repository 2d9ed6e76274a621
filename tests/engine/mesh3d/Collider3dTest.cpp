/*
 * Checks ray casts against sphere, box and mesh colliders, first through a plain list, then on
 * single shapes, then through a Physics3d registry. Shapes take their place from a Transform3d
 * they point to, so turning or scaling a parent between casts moves them without further calls.
 * The registry tests cover what a cast skips, what it hands back, and the destruction of a
 * collider or the registry while the two are still linked.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/mesh3d/Collider3d.h"
#include "tests/engine/mesh3d/Mesh3dTestUtil.h"

namespace td {
namespace {

using test::Near;

TEST(RayCast3dTest, HitsTheNearestOfTwoSpheres) {
    SphereCollider3d nearSphere, farSphere;
    nearSphere.radius = farSphere.radius = 1;
    farSphere.center = {0, 0, -5};
    nearSphere.tag = 1;
    farSphere.tag = 2;
    struct Case {
        const char* name;
        Ray3d ray;
        float maxDistance;
        // From the front the near sphere's surface is at z = 1, so the distance is 10 - 1 = 9,
        // which a limit of 8.5 doesn't reach. From behind, the far sphere starts at z = -6, giving
        // 4. The sloping ray is at y = 1.3 over the near centre and at y = 0.3 by z = -5, so it
        // meets only the far sphere.
        int tag;  // 0: a miss
        float distance;
    } cases[] = {
        {"from the front", {{0, 0, 10}, {0, 0, -1}}, RayCastNoLimit, 1, 9},
        {"from behind", {{0, 0, -10}, {0, 0, 1}}, RayCastNoLimit, 2, 4},
        {"beside both", {{3, 0, 10}, {0, 0, -1}}, RayCastNoLimit, 0, 0},
        {"pointing away", {{0, 0, 10}, {0, 0, 1}}, RayCastNoLimit, 0, 0},
        {"from inside leaves it", {{0, 0, 0}, {0, 0, 1}}, RayCastNoLimit, 1, 1},
        {"too short", {{0, 0, 10}, {0, 0, -1}}, 8.5f, 0, 0},
        {"passing over the near one", {{0, 3.3f, 10}, {0, -0.2f, -1}}, RayCastNoLimit, 2, 0},
        {"direction not unit length", {{0, 0, 10}, {0, 0, -4}}, RayCastNoLimit, 1, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The far sphere is listed first, so returning the first hit found would fail the front
        // case.
        auto hit = RayCast3d(c.ray, {&farSphere, &nearSphere}, c.maxDistance);
        if (c.tag == 0) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider->tag, c.tag);
        // A zero on a hit row means the distance isn't spelled out; the point check below still
        // ties it to the ray.
        if (c.distance > 0) {
            EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        }
        // The direction is normalised here, so the distance has to be in world units even for the
        // ray of length 4.
        EXPECT_TRUE(Near(hit->point, c.ray.origin + Normalize(c.ray.direction) * hit->distance));
    }
}

TEST(RayCast3dTest, OrientedBoxFollowsItsParentThroughAFlip) {
    Transform3d board;
    Transform3d cell{{1, 0, 0.5f}};
    cell.parent = &board;
    BoxCollider3d box;
    box.transform = &cell;
    box.size = {0.5f, 0.5f, 0.2f};
    struct Case {
        const char* name;
        float boardYaw, cellRoll;
        Ray3d ray;
        bool hits;
        // The box is 0.2 deep around z = 0.5, so its front is at 0.6 and the ray travels 9.4.
        // Turned over, the centre moves to (-1, 0, -0.5) and the near face to -0.4, hence 10.4.
        // Its half width of 0.25 ends at x = 1.25, short of 1.3, but at 45 degrees the corner
        // reaches about 1.35.
        float distance;
    } cases[] = {
        {"front, unturned", 0, 0, {{1, 0, 10}, {0, 0, -1}}, true, 9.4f},
        {"flipped: not where it was", 180, 0, {{1, 0, 10}, {0, 0, -1}}, false, 0},
        {"flipped: mirrored to the left, behind the board", 180, 0, {{-1, 0, 10}, {0, 0, -1}}, true, 10.4f},
        {"flipped, seen from behind", 180, 0, {{-1, 0, -10}, {0, 0, 1}}, true, 9.4f},
        {"corner outside the unturned box", 0, 0, {{1.3f, 0, 10}, {0, 0, -1}}, false, 0},
        {"the same corner once the box turns 45 degrees", 0, 45, {{1.3f, 0, 10}, {0, 0, -1}}, true, 9.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        board.SetEulerDegrees({0, c.boardYaw, 0});
        cell.SetEulerDegrees({0, 0, c.cellRoll});
        auto hit = RayCast3d(c.ray, {&box});
        ASSERT_EQ(hit.has_value(), c.hits);
        if (hit) {
            EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        }
    }
}

TEST(RayCast3dTest, ScaledParentScalesTheShapeAndDistancesStayInWorldUnits) {
    Transform3d board{{0, 0, 0}, {}, {2, 2, 2}};
    SphereCollider3d sphere;
    sphere.transform = &board;
    sphere.radius = 1;  // 2 in the world
    auto hit = sphere.RayCast({{0, 0, 10}, {0, 0, -1}});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 8, 1e-4f);
    EXPECT_TRUE(sphere.RayCast({{1.9f, 0, 10}, {0, 0, -1}}).has_value());
    // A zero scale flattens the shape to a point and leaves the world matrix without an inverse.
    board.scale = {0, 0, 0};  // popped away: nothing to hit, and no crash
    EXPECT_FALSE(sphere.RayCast({{0, 0, 10}, {0, 0, -1}}).has_value());
}

TEST(RayCast3dTest, MeshColliderHitsTheBubbleDome) {
    auto mesh = std::make_shared<Mesh>(MakeBubbleMesh(0.5f, 0.3f, 16));
    Transform3d at{{2, 0, 0}};
    MeshCollider3d collider;
    collider.mesh = mesh;
    collider.transform = &at;
    auto hit = collider.RayCast({{2, 0, 10}, {0, 0, -1}});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 9.7f, 1e-4f);  // the apex
    // The dome's rim ends at x = 2 + 0.5, so a ray at 2.6 passes beside it.
    EXPECT_FALSE(collider.RayCast({{2.6f, 0, 10}, {0, 0, -1}}).has_value());
}

TEST(Physics3dTest, SkipsDisabledCollidersAndHandsBackTheGamesObject) {
    Physics3d physics;
    int frontBubble = 0, backBubble = 0;
    SphereCollider3d front, back;
    front.center = {0, 0, 1};
    back.center = {0, 0, -1};
    front.userData = &frontBubble;
    back.userData = &backBubble;
    physics.Add(front);
    physics.Add(back);
    Ray3d ray{{0, 0, 10}, {0, 0, -1}};
    ASSERT_TRUE(physics.RayCast(ray).has_value());
    EXPECT_EQ(physics.RayCast(ray)->collider->userData, &frontBubble);
    // The collider stays registered; the flag is read at the time of the cast, so no second Add or
    // Remove is needed.
    front.enabled = false;
    EXPECT_EQ(physics.RayCast(ray)->collider->userData, &backBubble);
    physics.Remove(back);
    EXPECT_FALSE(physics.RayCast(ray).has_value());
    EXPECT_FALSE(physics.Contains(back));
}

TEST(Physics3dTest, CollidersAndRegistryMayDieInEitherOrder) {
    Physics3d physics;
    auto doomed = std::make_unique<SphereCollider3d>();
    SphereCollider3d kept;
    kept.center = {0, 0, -3};
    physics.Add(*doomed);
    physics.Add(kept);
    // Destroying a collider must take it out of the registry by itself, otherwise the next cast
    // would follow a dangling pointer.
    doomed.reset();
    ASSERT_EQ(physics.Colliders().size(), 1u);
    auto hit = physics.RayCast({{0, 0, 10}, {0, 0, -1}});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, &kept);
    // A copy is a new collider, outside any registry.
    SphereCollider3d copy = kept;
    EXPECT_FALSE(physics.Contains(copy));

    auto shortLived = std::make_unique<Physics3d>();
    SphereCollider3d outlives;
    shortLived->Add(outlives);
    // Here the registry goes first, while the collider is still registered with it. The collider's
    // own destructor runs at the end of the test and must not reach back to it.
    shortLived.reset();
    EXPECT_FALSE(outlives.RayCast({{0, 0, 10}, {0, 0, 1}}).has_value());  // and its destructor is safe
}

}  // namespace
}  // namespace td
