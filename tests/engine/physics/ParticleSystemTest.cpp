/*
 * Checks the particle system through simulated time: a test configures settings, starts a system,
 * advances it and compares the live particles with values worked out by hand. Most tests tick it
 * through the fixture's FrameScheduler, while some call Update or Simulate directly to control the
 * step. Tolerances allow for the frame step; exact comparisons are kept for values that should not
 * depend on it. Randomness comes from a seed, so a repeated run gives the same particles.
 */
#include "engine/physics/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/core/Scheduler.h"

namespace td {
namespace {

// Settings with nothing emitted by rate, long-lived particles and no gravity: each test adds what it checks.
ParticleSettings Quiet() {
    // The 10 s lifetime and 100 s duration exceed the time any test simulates, so particles die
    // and emission ends just where a test overrides these values.
    ParticleSettings s;
    s.ratePerSecond = 0;
    s.startLifetime = {10, 10};
    s.duration = 100;
    s.looping = false;
    return s;
}

class ParticleSystemTest : public testing::Test {
protected:
    // Ticks the system once per scheduler frame for the given simulated time. The lambda refers to
    // the caller's system, so the subscription is held in a local and belongs to this call;
    // calling Run again continues from the state the system was left in.
    void Run(ParticleSystem& system, double seconds) {
        auto sub = scheduler.OnFrame([&](double dt) { system.Update(static_cast<float>(dt)); });
        scheduler.Advance(seconds);
    }
    // Returns copies, so editing them has no effect on the system until they are passed to
    // SetParticles.
    std::vector<Particle> Live(const ParticleSystem& system) {
        std::vector<Particle> out;
        system.GetParticles(out);
        return out;
    }
    FrameScheduler scheduler;
};

TEST_F(ParticleSystemTest, BurstsEmitTheirCountCappedByMaxParticles) {
    struct Case {
        const char* name;
        std::vector<ParticleBurst> bursts;
        int maxParticles;
        double after;
        int expected;
    };
    // Bursts are given as time and count. The last case has room for 9: the first burst takes 5,
    // so just 4 of the later 7 come out. The checks at 0.4 and 0.6 s keep clear of the burst at
    // 0.5 s, so the frame step does not decide the result.
    const Case cases[] = {
        {"one burst", {{0, 10}}, 100, 0.1, 10},
        {"one burst over the cap", {{0, 50}}, 20, 0.1, 20},
        {"a later burst not yet", {{0, 5}, {0.5f, 7}}, 100, 0.4, 5},
        {"a later burst", {{0, 5}, {0.5f, 7}}, 100, 0.6, 12},
        {"the later burst is cut at the cap", {{0, 5}, {0.5f, 7}}, 9, 0.6, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = Quiet();
        settings.bursts = c.bursts;
        settings.maxParticles = c.maxParticles;
        ParticleSystem system(settings);
        system.Play();
        Run(system, c.after);
        EXPECT_EQ(system.ParticleCount(), c.expected);
    }
}

TEST_F(ParticleSystemTest, LoopingRepeatsBurstsEachCycleAndOneShotEnds) {
    auto settings = Quiet();
    settings.bursts = {{0, 3}};
    settings.duration = 1;
    settings.looping = true;
    ParticleSystem looping(settings);
    looping.Play();
    Run(looping, 2.5);
    EXPECT_EQ(looping.ParticleCount(), 9);  // at 0, 1 and 2 s
    EXPECT_TRUE(looping.IsEmitting());

    settings.looping = false;
    settings.bursts = {};
    settings.ratePerSecond = 10;
    ParticleSystem once(settings);
    once.Play();
    Run(once, 3);
    // Emission lasts for the 1 s duration at 10 per second. Had it gone on for the full 3 s there
    // would be about 30.
    EXPECT_NEAR(once.ParticleCount(), 10, 1);
    EXPECT_FALSE(once.IsEmitting());
    // A system counts as alive while particles remain, even though emission has ended; these live
    // for 10 s.
    EXPECT_TRUE(once.IsAlive());
}

TEST_F(ParticleSystemTest, ParticlesDieAtTheEndOfTheirLifetime) {
    auto settings = Quiet();
    settings.bursts = {{0, 5}};
    settings.startLifetime = {1, 1};
    // Emission is over before the particles die, so IsAlive at the end depends on the particles
    // alone.
    settings.duration = 0.5f;
    ParticleSystem system(settings);
    system.Play();
    Run(system, 0.9);
    EXPECT_EQ(system.ParticleCount(), 5);
    // All five were emitted at the start, so after 0.9 s of a 1 s life about 0.1 s is left. The
    // next 0.2 s takes them past their end.
    for (const auto& p : Live(system)) EXPECT_NEAR(p.remainingLifetime, 0.1f, 0.02f);
    Run(system, 0.2);
    EXPECT_EQ(system.ParticleCount(), 0);
    EXPECT_FALSE(system.IsAlive());
}

TEST_F(ParticleSystemTest, StopLetsLiveOnesDieAndClearRemovesThem) {
    auto settings = Quiet();
    settings.ratePerSecond = 10;
    settings.startLifetime = {2, 2};
    settings.looping = true;
    ParticleSystem system(settings);
    system.Play();
    Run(system, 1);
    int before = system.ParticleCount();
    EXPECT_NEAR(before, 10, 1);

    system.Stop();
    // The oldest particle is about 1.5 s old after this, still under the 2 s lifetime, so the
    // count must not move in either direction.
    Run(system, 0.5);
    EXPECT_EQ(system.ParticleCount(), before) << "stopped: no new ones, the live ones stay";
    EXPECT_TRUE(system.IsAlive());
    Run(system, 2);
    EXPECT_EQ(system.ParticleCount(), 0);
    EXPECT_FALSE(system.IsAlive());

    // Play after Stop emits again. Clear then empties the system midway, and another second at 10
    // per second brings about 10 new particles.
    system.Play();
    Run(system, 1);
    system.Clear();
    EXPECT_EQ(system.ParticleCount(), 0);
    EXPECT_TRUE(system.IsEmitting()) << "clear leaves emission running";
    Run(system, 1);
    EXPECT_NEAR(system.ParticleCount(), 10, 1);
}

TEST_F(ParticleSystemTest, SetParticlesWithNoLifetimeLeftKillsJustThatOne) {
    auto settings = Quiet();
    settings.bursts = {{0, 6}};
    // A range of speeds spreads the particles out, so that comparing positions below can tell one
    // from another.
    settings.startSpeed = {1, 3};
    ParticleSystem system(settings);
    system.Play();
    Run(system, 0.2);
    auto particles = Live(system);
    ASSERT_EQ(particles.size(), 6u);
    // A tap on particle 2.
    particles[2].remainingLifetime = 0;
    system.SetParticles(particles, static_cast<int>(particles.size()));

    // Read back without an Update in between: the particle must be gone as soon as SetParticles
    // returns.
    auto after = Live(system);
    ASSERT_EQ(after.size(), 5u);
    std::vector<std::uint32_t> expected;
    for (size_t i = 0; i < particles.size(); ++i)
        if (i != 2) expected.push_back(particles[i].randomSeed);
    std::vector<std::uint32_t> seeds;
    for (const auto& p : after) seeds.push_back(p.randomSeed);
    // randomSeed serves as the identity of a particle here. Equal lists mean that the other five
    // survived in their old order, so index 2 now holds what was at index 3.
    EXPECT_EQ(seeds, expected);
    EXPECT_EQ(after[2].position, particles[3].position);

    // Writing back moves particles too.
    after[0].position = {7, 7, 0};
    after[0].velocity = {};
    // The count of 1 takes just the first element of the five, and the others are dropped from the
    // system. With zero velocity and no gravity the particle stays exactly where it was put.
    system.SetParticles(after, 1);
    Run(system, 0.1);
    auto last = Live(system);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].position, Vec3(7, 7, 0));
}

TEST_F(ParticleSystemTest, AlphaAndSizeFadeOverLifetime) {
    auto settings = Quiet();
    settings.bursts = {{0, 1}};
    settings.startLifetime = {2, 2};
    settings.startSize = {4, 4};
    settings.startColor = {1, 0.5f, 0, 1};
    settings.endAlphaScale = 0;
    settings.endSizeScale = 0.5f;
    ParticleSystem system(settings);
    system.Play();
    // Halfway through the 2 s life the alpha scale has gone from 1 to 0.5. The size scale, ending
    // at 0.5, has reached 0.75, which makes 4 into 3. Green is not faded.
    Run(system, 1);
    auto p = Live(system).at(0);
    EXPECT_NEAR(p.color.a, 0.5f, 0.02f);
    EXPECT_NEAR(p.size, 3.0f, 0.05f);
    EXPECT_EQ(p.color.g, 0.5f);

    // A colour written back is the colour now; it goes on fading from there.
    p.color.a = 0.25f;
    system.SetParticles({p}, 1);
    // Takes the particle from 1 s left to 0.5 s left. The alpha scale halves in that time, so the
    // written 0.25 becomes 0.125.
    Run(system, 0.5);
    EXPECT_NEAR(Live(system).at(0).color.a, 0.125f, 0.01f);
}

TEST_F(ParticleSystemTest, MovingBasketCatchesEachSparkOnce) {
    struct Case {
        const char* name;
        bool kill;
        FloatRange speed;
        float basketX, basketWidth;
    };
    // In the first two cases a spark at speed 6 is inside the basket from x = 3 to x = 13, about
    // 1.7 s, and must still be reported once. In the last, a spark at 500 per second covers over 8
    // units in a sixtieth of a second, so testing its position at the frame ends alone could miss
    // a basket 0.2 wide.
    const Case cases[] = {
        {"kept, slow sparks stay inside a wide basket", false, {4, 6}, 3, 10},
        {"caught and removed", true, {4, 6}, 3, 10},
        {"fast sparks through a thin basket", false, {500, 700}, 300, 0.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = Quiet();
        settings.bursts = {{0, 10}};
        settings.shape = EmitterShape::Cone;
        settings.direction = {1, 0};
        settings.coneHalfAngleDegrees = 0;
        settings.startSpeed = c.speed;
        ParticleSystem system(settings, 7);
        const Rect away{c.basketX, 50, c.basketWidth, 1};
        system.AddCollisionTarget(1, away, c.kill);
        std::vector<ParticleCollision> caught;
        auto sub = system.OnParticleCollision([&](const ParticleCollision& hit) { caught.push_back(hit); });
        system.Play();

        // The basket follows the child's finger: first far off the sparks' path, then onto it.
        Rect basket = away;
        auto moving = scheduler.OnFrame([&](double) {
            // Drops from 50 by 5 a frame and stops at -0.5. With a height of 1 the basket then
            // spans -0.5 to 0.5, around the sparks' path along y = 0.
            basket.y = std::max(-0.5f, basket.y - 5);
            system.SetCollisionTargetRect(1, basket);
        });
        Run(system, 3);
        // The lambda refers to basket and system, which end with this loop pass, while the
        // scheduler lives on in the fixture.
        moving.Dispose();

        ASSERT_EQ(caught.size(), 10u);
        std::set<std::uint32_t> seeds;
        for (const auto& hit : caught) {
            EXPECT_EQ(hit.targetId, 1);
            seeds.insert(hit.particle.randomSeed);
        }
        // Ten hits alone could also mean one spark counted twice and another missed; ten different
        // seeds rule that out.
        EXPECT_EQ(seeds.size(), 10u) << "each spark once";
        EXPECT_EQ(system.ParticleCount(), c.kill ? 0 : 10);
    }
}

TEST_F(ParticleSystemTest, CircleTargetAndRemovedTarget) {
    auto settings = Quiet();
    settings.bursts = {{0, 4}};
    settings.shape = EmitterShape::Cone;
    settings.direction = {0, 1};
    settings.coneHalfAngleDegrees = 0;
    settings.startSpeed = {2, 2};
    ParticleSystem system(settings);
    system.AddCollisionTarget(5, Vec2{0, 3}, 0.5f, true);
    // This rectangle lies across the path from y = 1 to 1.5, ahead of the circle. Were it still
    // active after the removal, id 6 would appear in the list first.
    system.AddCollisionTarget(6, Rect{-1, 1, 2, 0.5f}, false);
    system.RemoveCollisionTarget(6);
    std::vector<int> ids;
    auto sub = system.OnParticleCollision([&](const ParticleCollision& hit) { ids.push_back(hit.targetId); });
    system.Play();
    // At speed 2 the particles meet the lower edge of the circle, y = 2.5, after 1.25 s, so 2 s is
    // enough for all four.
    Run(system, 2);
    EXPECT_EQ(ids, (std::vector<int>{5, 5, 5, 5}));
    EXPECT_EQ(system.ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
    auto settings = Quiet();
    settings.ratePerSecond = 30;
    settings.looping = true;
    settings.shape = EmitterShape::Circle;
    settings.shapeRadius = 2;
    settings.startSpeed = {1, 4};
    settings.startLifetime = {0.5f, 2};
    settings.gravityModifier = 1;
    ParticleSystem a(settings, 42), b(settings, 42), c(settings, 43);
    for (auto* s : {&a, &b, &c}) {
        s->Play();
        s->Simulate(1.5f);
    }
    auto pa = Live(a), pb = Live(b), pc = Live(c);
    ASSERT_EQ(pa.size(), pb.size());
    ASSERT_FALSE(pa.empty());
    // Exact equality is intended: the same seed, settings and steps must repeat the same
    // arithmetic.
    for (size_t i = 0; i < pa.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pa[i].position, pb[i].position);
        EXPECT_EQ(pa[i].velocity, pb[i].velocity);
        EXPECT_EQ(pa[i].remainingLifetime, pb[i].remainingLifetime);
        EXPECT_EQ(pa[i].randomSeed, pb[i].randomSeed);
    }
    // The size is compared first, so the loop indexes pc just when both lists are equally long.
    bool differs = pa.size() != pc.size();
    for (size_t i = 0; !differs && i < pa.size(); ++i) differs = !(pa[i].position == pc[i].position);
    EXPECT_TRUE(differs) << "another seed, other particles";

    // Re-seeding starts the sequence again.
    a.Clear();
    b.Clear();
    a.SetSeed(9);
    b.SetSeed(9);
    a.Simulate(0.5f);
    b.Simulate(0.5f);
    EXPECT_EQ(Live(a).at(0).position, Live(b).at(0).position);
}

TEST_F(ParticleSystemTest, ShapesPlaceAndAimParticles) {
    auto settings = Quiet();
    settings.bursts = {{0, 200}};
    settings.maxParticles = 200;
    settings.startSpeed = {1, 1};

    settings.shape = EmitterShape::Cone;
    settings.direction = {0, 1};
    settings.coneHalfAngleDegrees = 30;
    ParticleSystem cone(settings);
    cone.SetPosition({5, 5, 0});
    cone.Play();
    // The tiny step fires the burst at time 0 and leaves the particles where the shape placed
    // them.
    cone.Update(1e-4f);
    for (const auto& p : Live(cone)) {
        EXPECT_EQ(p.position, Vec3(5, 5, 0));
        // At speed 1, velocity.y is the cosine of the angle to the upward direction. Within the 30
        // degree half angle it cannot fall below about 0.866.
        EXPECT_GE(p.velocity.y, std::cos(DegToRad(30)) - 1e-4f);
    }

    settings.shape = EmitterShape::Circle;
    settings.shapeRadius = 2;
    ParticleSystem circle(settings);
    circle.Play();
    circle.Update(1e-4f);
    float farthest = 0;
    for (const auto& p : Live(circle)) {
        float r = p.position.XY().Length();
        farthest = std::max(farthest, r);
        EXPECT_LE(r, 2.0f + 1e-3f);
        // Close to the centre the outward direction is poorly defined, so those particles are
        // skipped. For the others a positive dot product of position and velocity means they move
        // away from the centre.
        if (r > 0.1f) {
            EXPECT_GT(p.position.x * p.velocity.x + p.position.y * p.velocity.y, 0) << "outwards";
        }
    }
    // Without this check, particles all placed at the centre would pass the radius test.
    EXPECT_GT(farthest, 1.5f);
}

TEST_F(ParticleSystemTest, GravityModifierPullsParticles) {
    auto settings = Quiet();
    settings.bursts = {{0, 1}};
    settings.startSpeed = {0, 0};
    settings.gravityModifier = 2;
    settings.gravity = {0, -10, 0};
    ParticleSystem system(settings);
    system.Play();
    Run(system, 1);
    auto p = Live(system).at(0);
    // Gravity of -10 times the modifier 2 gives an acceleration of -20. After 1 s from rest the
    // speed is -20 and the distance half of that, -10; the tolerance allows for stepping by
    // frames.
    EXPECT_NEAR(p.velocity.y, -20, 0.5f);
    EXPECT_NEAR(p.position.y, -10, 0.5f);
}

}  // namespace
}  // namespace td
