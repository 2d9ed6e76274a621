/*
 * Drives a PhysicsWorld through a FrameScheduler and checks what a caller can observe: positions,
 * velocities, contact and trigger callbacks, ray casts and point queries. The world advances only
 * when the scheduler ticks, so a typical test creates bodies, gives an order such as MoveTowards,
 * ticks some frames and reads the bodies back. The fixture starts a fresh world for each test, and
 * tests that simulate a table of cases call Start again per case so that no body or leftover time
 * carries over. Queries are also made without a tick in between, which holds them to the current
 * set of bodies.
 */
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"

namespace td {
namespace {

// Half of this gives no step and a whole one gives exactly one, as the fixed-rate test below
// checks, so a count of frames can be read as a count of physics steps.
constexpr double Frame = 1.0 / 60.0;

class PhysicsWorldTest : public testing::Test {
protected:
    // Replaces the world and can be called again inside a test. Handles from the previous world
    // stay behind as inert objects, so bodies must be created anew afterwards.
    void Start(PhysicsWorld::Settings settings = {}) {
        // The old world is taken off the scheduler before it is replaced. On the first call the
        // subscription is still empty, so Dispose has to accept that as well.
        driving.Dispose();
        world = std::make_unique<PhysicsWorld>(settings);
        driving = world->RunOn(scheduler);
    }
    void SetUp() override { Start(); }
    // Also runs after a test that has already reset the world, so disposing must not depend on the
    // world being alive.
    void TearDown() override { driving.Dispose(); }

    std::shared_ptr<PhysicsBody> Character(Vec2 at, float radius = 0.25f) {
        auto body = world->CreateBody(BodyType::Dynamic, at);
        body->AddCircle(radius);
        // With rotation locked, a push against a wall moves the circle but cannot turn it, which
        // keeps the expected positions simple.
        body->SetFixedRotation(true);
        return body;
    }
    // The size is the full width and height, not half extents: a box of size 1 centred at x = 5
    // has its left side at 4.5, where the ray cast test expects the hit.
    std::shared_ptr<PhysicsBody> StaticBox(Vec2 center, Vec2 size, ColliderOptions options = {}) {
        auto body = world->CreateBody(BodyType::Static, center);
        body->AddBox(size, {}, options);
        return body;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) scheduler.Tick(Frame);
    }

    // Members are destroyed in reverse order, so the subscription goes first, then the world, and
    // the scheduler that both refer to goes last.
    FrameScheduler scheduler;
    std::unique_ptr<PhysicsWorld> world;
    Subscription driving;
};

// A box has thickness that can slow a body down inside it; an edge and a chain have none, so one
// missed step would put the body on the far side.
enum class Wall { Box, Edge, ChainLoop };

// The finger is put far behind a wall in one frame and held there; the body must end at the wall.
TEST_F(PhysicsWorldTest, DraggedBodyNeverPassesAWall) {
    struct Case {
        const char* name;
        Wall wall;
        float thickness;
        // Measured to the body's centre. With the wall's face at 0.6 and a thickness of 0.1, a
        // jump of 0.65 aims at the middle of the wall.
        float jump;  // from the body's start to the finger
        // True repeats the MoveTowards order before every tick, as a held finger does; false gives
        // it once and relies on the body remembering its target.
        bool fingerEveryFrame;
        float scale;  // scene units per metre, every length scaled with it
    };
    const Case cases[] = {
        {"thin box, short jump", Wall::Box, 0.1f, 1.0f, false, 1},
        {"thin box, target inside the wall", Wall::Box, 0.1f, 0.65f, true, 1},
        {"thin box, 5 units", Wall::Box, 0.1f, 5.0f, true, 1},
        {"thin box, 50 units in one frame", Wall::Box, 0.1f, 50.0f, false, 1},
        {"thin box, 50 units every frame", Wall::Box, 0.1f, 50.0f, true, 1},
        {"thick box, 50 units", Wall::Box, 1.0f, 50.0f, true, 1},
        {"edge, 50 units", Wall::Edge, 0.0f, 50.0f, true, 1},
        {"closed chain around the body, 50 units", Wall::ChainLoop, 0.0f, 50.0f, true, 1},
        {"thin box in pixel units, 50 metres", Wall::Box, 0.1f, 50.0f, false, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld::Settings settings;
        settings.unitsPerMeter = c.scale;
        Start(settings);
        // At scale 100 the radius is 25, the face stands at 60 and a 50 metre jump becomes 5000
        // units.
        const float s = c.scale, radius = 0.25f * s, face = 0.6f * s;
        switch (c.wall) {
            // The centre lies half a thickness beyond the face, so the near side is at x = face
            // whatever the thickness: for 0.1 the box spans 0.6 to 0.7. The returned handle is
            // dropped here, so the test relies on the world keeping the body.
            case Wall::Box: StaticBox({face + c.thickness * s / 2, 0}, {c.thickness * s, 4 * s}); break;
            case Wall::Edge: world->CreateBody(BodyType::Static, {})->AddEdge({face, -2 * s}, {face, 2 * s}); break;
            case Wall::ChainLoop:
                // The corners run counter-clockwise and the final true joins the last to the
                // first. The body starts inside the ring and meets its right side from within.
                world->CreateBody(BodyType::Static, {})
                    ->AddChain({{-face, -face}, {face, -face}, {face, face}, {-face, face}}, true);
                break;
        }
        auto body = Character({0, 0}, radius);
        const Vec2 finger{c.jump * s, 0};
        body->MoveTowards(finger);
        // At 2 metres a step a free body would cover 50 metres in 25 frames, so 90 leave ample
        // time for a slip through the wall to show.
        for (int frame = 0; frame < 90; ++frame) {
            if (c.fingerEveryFrame) body->MoveTowards(finger);
            scheduler.Tick(Frame);
            // Checked after every frame, not just at the end, so a body that slips through and
            // comes back is caught too. The leading side of the circle is compared, with a
            // hundredth of a metre allowed for contact overlap.
            ASSERT_LE(body->Position().x + radius, face + 0.01f * s) << "through the wall at frame " << frame;
        }
        // Without this lower bound a body that never moved would pass: it starts with its leading
        // side at 0.25, and must get beyond 0.55.
        EXPECT_GT(body->Position().x + radius, face - 0.05f * s) << "should have come up to the wall";
        EXPECT_NEAR(body->Position().y, 0, 0.01f * s);
    }
}

TEST_F(PhysicsWorldTest, FreeMoveReachesTheTargetAndStaysThere) {
    struct Case {
        const char* name;
        Vec2 target;
        // 50 units at 2 a step take 25 frames, and 26 leaves one to spare.
        int framesAllowed;
    };
    // Box2D moves a body at most 2 metres per step, so a long jump takes a few frames.
    const Case cases[] = {
        {"one unit, one frame", {1, 0}, 1},
        {"diagonal, one frame", {-0.7f, 1.2f}, 1},
        {"50 units", {50, 0}, 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        auto body = Character({0, 0});
        body->MoveTowards(c.target);
        int frames = 0;
        // The limit of 100 ends the loop if the body never reports arrival; the frame check below
        // then fails instead of the test hanging.
        while (body->IsMoving() && frames < 100) {
            scheduler.Tick(Frame);
            ++frames;
        }
        EXPECT_LE(frames, c.framesAllowed);
        EXPECT_NEAR(body->Position().x, c.target.x, 0.005f);
        EXPECT_NEAR(body->Position().y, c.target.y, 0.005f);
        // Compared exactly, because even a small leftover speed would add up to a drift over the
        // 60 frames that follow.
        EXPECT_EQ(body->Velocity(), Vec2(0, 0));
        Vec2 reached = body->Position();
        Frames(60);
        EXPECT_EQ(body->Position(), reached) << "drifted after reaching the target";
    }
}

TEST_F(PhysicsWorldTest, MaxSpeedCapsTheDrag) {
    auto body = Character({0, 0});
    // 6 units a second is 0.1 per step, so ten frames cover 1 unit of the 10 and leave the drag
    // unfinished.
    body->SetMaxSpeed(6);
    body->MoveTowards({10, 0});
    Frames(10);
    EXPECT_NEAR(body->Position().x, 1.0f, 1e-3f);
    EXPECT_TRUE(body->IsMoving());
    // Stopping drops the target as well as the motion: ten more frames must leave the body at 1.0,
    // not at 2.0.
    body->StopMoving();
    Frames(10);
    EXPECT_NEAR(body->Position().x, 1.0f, 1e-3f);
}

TEST_F(PhysicsWorldTest, StepsAtAFixedRateAndALongFrameCannotPileUp) {
    PhysicsWorld::Settings settings;
    settings.maxStepsPerFrame = 4;
    Start(settings);
    auto body = Character({0, 0});
    body->SetMaxSpeed(6);  // 0.1 units per step
    body->MoveTowards({100, 0});

    // Half a frame is too little for a step but is kept, so the second half completes the first
    // step.
    scheduler.Tick(Frame / 2);
    EXPECT_EQ(world->StepCount(), 0u);
    scheduler.Tick(Frame / 2);
    EXPECT_EQ(world->StepCount(), 1u);

    // Two seconds are worth 120 steps, but the limit allows 4, which makes 1 + 4 = 5 steps and 5 ×
    // 0.1 = 0.5 units of travel.
    scheduler.Tick(2.0);  // a stall
    EXPECT_EQ(world->StepCount(), 5u);
    EXPECT_NEAR(body->Position().x, 0.5f, 1e-3f);
    // One ordinary frame must add one step. If the remaining stall time were still stored, this
    // tick would run 4 again and the count would be 9.
    scheduler.Tick(Frame);
    EXPECT_EQ(world->StepCount(), 6u) << "the stall's time must not be owed to later frames";
}

TEST_F(PhysicsWorldTest, TriggerReportsEnterOnceAndExitOnLeaving) {
    ColliderOptions trigger;
    trigger.isTrigger = true;
    auto zone = StaticBox({5, 0}, {2, 2}, trigger);
    auto body = Character({0, 0});
    body->AddBox({0.3f, 0.3f}, {0.1f, 0});  // two colliders overlapping the zone: still one pair

    std::vector<std::string> zoneHeard, bodyHeard;
    PhysicsBody* zoneSawOther = nullptr;
    PhysicsBody* bodySawOther = nullptr;
    Subscriptions subs;
    subs += zone->OnTriggerEnter([&](PhysicsBody& other) {
        zoneHeard.push_back("enter");
        zoneSawOther = &other;
    });
    subs += zone->OnTriggerExit([&](PhysicsBody&) { zoneHeard.push_back("exit"); });
    subs += body->OnTriggerEnter([&](PhysicsBody& other) {
        bodyHeard.push_back("enter");
        bodySawOther = &other;
    });
    subs += body->OnTriggerExit([&](PhysicsBody&) { bodyHeard.push_back("exit"); });
    int solid = 0;
    subs += body->OnContactBegin([&](PhysicsBody&) { ++solid; });

    // The zone spans x from 4 to 6, so the body stops in its centre, still overlapping, and no
    // exit may be heard yet.
    body->MoveTowards({5, 0});
    Frames(30);
    EXPECT_EQ(zoneHeard, std::vector<std::string>{"enter"});
    EXPECT_EQ(bodyHeard, std::vector<std::string>{"enter"});
    EXPECT_EQ(zoneSawOther, body.get());
    EXPECT_EQ(bodySawOther, zone.get());
    EXPECT_NEAR(body->Position().x, 5.0f, 0.005f) << "a trigger must not stop the body";

    // The target lies well past the zone's right side at 6, so both colliders leave it and the
    // pair ends with a single exit on each side.
    body->MoveTowards({10, 0});
    Frames(30);
    EXPECT_EQ(zoneHeard, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(bodyHeard, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(solid, 0);
}

TEST_F(PhysicsWorldTest, SolidContactIsReportedOnceToBothBodies) {
    auto wall = StaticBox({2, 0}, {0.2f, 4});
    auto body = Character({0, 0});
    int wallHeard = 0, bodyHeard = 0, triggers = 0;
    Subscriptions subs;
    // The comparison adds 1 only when the other body is the expected one, so a call with the wrong
    // body leaves the count at 0 and fails the test.
    subs += wall->OnContactBegin([&](PhysicsBody& other) { wallHeard += &other == body.get(); });
    subs += body->OnContactBegin([&](PhysicsBody& other) { bodyHeard += &other == wall.get(); });
    subs += body->OnTriggerEnter([&](PhysicsBody&) { ++triggers; });
    // The target lies behind the wall, whose near side is at x = 1.9, so the body keeps pushing
    // and the contact never ends.
    body->MoveTowards({10, 0});
    Frames(60);  // pressed against the wall the whole time
    EXPECT_EQ(wallHeard, 1);
    EXPECT_EQ(bodyHeard, 1);
    EXPECT_EQ(triggers, 0);
}

// A bubble pops when the character touches it: handlers destroy and create bodies mid-frame.
TEST_F(PhysicsWorldTest, BodiesDestroyedInsideATriggerHandlerAreSafe) {
    struct Case {
        const char* name;
        bool destroyBubble, destroyCharacter, spawnAnother;
    };
    const Case cases[] = {
        {"bubble destroys itself", true, false, false},
        {"bubble destroys the character", false, true, false},
        {"both go and a new bubble appears", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        auto bubble = world->CreateBody(BodyType::Static, {2, 0});
        ColliderOptions trigger;
        trigger.isTrigger = true;
        bubble->AddCircle(0.5f, {}, trigger);
        auto character = Character({0, 0});
        std::shared_ptr<PhysicsBody> spawned;
        int bubbleEnters = 0, characterEnters = 0, characterExits = 0;
        Subscriptions subs;
        // Runs while a frame is being processed, so the world has to cope with either body of the
        // pair going away, and a new one arriving, before the tick has finished.
        subs += bubble->OnTriggerEnter([&](PhysicsBody& other) {
            ++bubbleEnters;
            if (c.destroyBubble) bubble->Destroy();
            if (c.destroyCharacter) other.Destroy();
            if (c.spawnAnother) spawned = world->CreateBody(BodyType::Static, {6, 0});
        });
        subs += character->OnTriggerEnter([&](PhysicsBody&) { ++characterEnters; });
        subs += character->OnTriggerExit([&](PhysicsBody&) { ++characterExits; });

        character->MoveTowards({2, 0});
        Frames(30);
        EXPECT_EQ(bubbleEnters, 1);
        EXPECT_EQ(bubble->IsValid(), !c.destroyBubble);
        EXPECT_EQ(character->IsValid(), !c.destroyCharacter);
        if (!c.destroyCharacter) {
            // The character heard the touch, and hears the bubble leave when it is gone.
            EXPECT_EQ(characterEnters, 1);
            EXPECT_EQ(characterExits, c.destroyBubble ? 1 : 0);
        }
        // The flags count as 0 or 1. The last case gives 2 - 1 - 1 + 1 = 1, and the other two also
        // end with one body.
        EXPECT_EQ(world->BodyCount(), 2u - c.destroyBubble - c.destroyCharacter + c.spawnAnother);
        if (c.destroyBubble) {
            // The point is 0.4 from the bubble's centre, inside its radius of 0.5, but outside a
            // character of radius 0.25 that has arrived at the same centre. Only a leftover bubble
            // could be found there.
            EXPECT_EQ(world->OverlapPoint({2.4f, 0}), nullptr);
        }
        if (c.destroyCharacter) {
            // The handle is inert: it keeps its last place and ignores orders.
            Vec2 last = character->Position();
            character->MoveTowards({-5, 0});
            character->SetPosition({9, 9});
            Frames(5);
            EXPECT_EQ(character->Position(), last);
        }
    }
}

TEST_F(PhysicsWorldTest, RayCastHitsTheNearestCollider) {
    auto nearBox = StaticBox({5, 0}, {1, 1});
    auto farBox = StaticBox({10, 0}, {1, 1});
    ColliderOptions trigger;
    trigger.isTrigger = true;
    auto zone = StaticBox({2, 0}, {1, 1}, trigger);
    struct Case {
        const char* name;
        Vec2 from, to;
        QueryFilter filter;
        PhysicsBody* body;
        Vec2 point, normal;
        // Distance to the hit divided by the ray's length: from x = 0 to 20 with the box's side at
        // 4.5 it is 4.5 / 20.
        float fraction;
    };
    QueryFilter solidOnly;
    // Without this the zone, whose side is at 1.5, would be hit before the near box at 4.5.
    solidOnly.includeTriggers = false;
    const Case cases[] = {
        {"left to right, solid only", {0, 0}, {20, 0}, solidOnly, nearBox.get(), {4.5f, 0}, {-1, 0}, 4.5f / 20},
        {"right to left", {20, 0.2f}, {0, 0.2f}, solidOnly, farBox.get(), {10.5f, 0.2f}, {1, 0}, 9.5f / 20},
        {"from above", {5, 10}, {5, -10}, solidOnly, nearBox.get(), {5, 0.5f}, {0, 1}, 9.5f / 20},
        {"triggers seen by default", {0, 0}, {20, 0}, {}, zone.get(), {1.5f, 0}, {-1, 0}, 1.5f / 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = world->RayCast(c.from, c.to, c.filter);
        // An ASSERT, since the lines below read through the optional.
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->body, c.body);
        EXPECT_NEAR(hit->point.x, c.point.x, 1e-4f);
        EXPECT_NEAR(hit->point.y, c.point.y, 1e-4f);
        EXPECT_NEAR(hit->normal.x, c.normal.x, 1e-4f);
        EXPECT_NEAR(hit->normal.y, c.normal.y, 1e-4f);
        EXPECT_NEAR(hit->fraction, c.fraction, 1e-4f);
    }
    EXPECT_FALSE(world->RayCast({0, 3}, {20, 3}).has_value()) << "passes above everything";
    EXPECT_FALSE(world->RayCast({0, 0}, {4, 0}, solidOnly).has_value()) << "stops short of the box";
    EXPECT_FALSE(world->RayCast({1, 1}, {1, 1}).has_value()) << "zero length";
    QueryFilter otherLayer;
    // Colliders made with default options do not match this mask, so the ray passes the zone and
    // both boxes.
    otherLayer.mask = 0x0002;
    EXPECT_FALSE(world->RayCast({0, 0}, {20, 0}, otherLayer).has_value());
    // No tick follows, so the next query has to see the removal at once and reach the far box.
    nearBox->Destroy();
    auto hit = world->RayCast({0, 0}, {20, 0}, solidOnly);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->body, farBox.get()) << "a destroyed body is not hit, even before the next step";
}

TEST_F(PhysicsWorldTest, OverlapPointFindsTheBodyUnderAPoint) {
    auto floor = StaticBox({0, 0}, {10, 10});
    auto ball = Character({3, 3}, 0.5f);
    auto wall = StaticBox({20, 0}, {1, 1});
    struct Case {
        const char* name;
        Vec2 point;
        PhysicsBody* expected;
    };
    const Case cases[] = {
        {"inside the floor only", {-3, -3}, floor.get()},
        {"the ball over the floor wins", {3.2f, 3.2f}, ball.get()},
        {"the wall", {20.4f, -0.4f}, wall.get()},
        {"nothing", {15, 0}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(world->OverlapPoint(c.point), c.expected);
    }
    // Triggers are found by default, as with ray casts, and a filter leaves them out.
    QueryFilter solidOnly;
    solidOnly.includeTriggers = false;
    ColliderOptions trigger;
    trigger.isTrigger = true;
    auto zone = StaticBox({30, 0}, {2, 2}, trigger);
    EXPECT_EQ(world->OverlapPoint({30, 0}), zone.get());
    EXPECT_EQ(world->OverlapPoint({30, 0}, solidOnly), nullptr);
}

TEST_F(PhysicsWorldTest, GravityIsOffUntilSet) {
    auto body = Character({0, 0});
    Frames(30);
    EXPECT_EQ(body->Position(), Vec2(0, 0));
    // Half a second at 10 units per second squared is a fall of about 1.25, which clears the bound
    // of 1.
    world->SetGravity({0, -10});
    Frames(30);
    EXPECT_LT(body->Position().y, -1.0f);
}

TEST_F(PhysicsWorldTest, HandlesOutlivingTheWorldAreInert) {
    auto body = Character({1, 2});
    body->SetUserData(std::string("hero"));
    int heard = 0;
    auto sub = body->OnContactBegin([&](PhysicsBody&) { ++heard; });
    body->MoveTowards({3, 2});
    Frames(1);
    const Vec2 last = body->Position();
    EXPECT_NEAR(last.x, 3, 0.005f);
    world.reset();  // the driving subscription is still on the scheduler

    // The scheduler still calls the step that the destroyed world registered, and that call must
    // do nothing.
    Frames(3);
    EXPECT_FALSE(body->IsValid());
    EXPECT_EQ(body->Position(), last);
    // Each order goes to a body whose world is gone; none may change the last known position, and
    // the velocity reads as zero.
    body->SetPosition({0, 0});
    body->MoveTowards({5, 5});
    body->SetVelocity({1, 1});
    body->Destroy();
    EXPECT_EQ(body->Position(), last);
    EXPECT_EQ(body->Velocity(), Vec2(0, 0));
    EXPECT_FALSE(body->AddBox({1, 1}));
    // User data belongs to the handle, not the world, so it is still readable here.
    ASSERT_NE(body->UserDataAs<std::string>(), nullptr);
    EXPECT_EQ(*body->UserDataAs<std::string>(), "hero");
    // Releasing a subscription after the world has gone must be harmless.
    sub.Dispose();
    EXPECT_EQ(heard, 0);
}

TEST_F(PhysicsWorldTest, DegenerateCollidersAreLeftOutWithAWarning) {
    LogCapture log;
    auto body = world->CreateBody(BodyType::Static, {0, 0});
    // The refused shapes are a box without width, a circle of negative radius, an edge whose ends
    // coincide and a closed chain of two points, which encloses nothing. Each returns false and
    // logs one warning.
    EXPECT_FALSE(body->AddBox({0, 1}));
    EXPECT_FALSE(body->AddCircle(-1));
    EXPECT_FALSE(body->AddEdge({1, 1}, {1, 1}));
    EXPECT_FALSE(body->AddChain({{0, 0}, {1, 0}}, true));
    EXPECT_EQ(log.Count(LogLevel::Warning), 4u);
    // The body itself still exists, but with no collider there is nothing at its position to find.
    EXPECT_EQ(world->OverlapPoint({0, 0}), nullptr);
}

}  // namespace
}  // namespace td
