#pragma once
// Platform-free 2D particles (sparks from the chest, bubbles, balloons): emission by rate and bursts,
// simple motion under gravity, size and alpha over lifetime, and target areas that catch particles.
// Deterministic for a given seed and the same sequence of Update/Simulate calls. Drawing is someone
// else's job: read GetParticles each frame.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/core/Subscription.h"
#include "engine/physics/CallbackList.h"

namespace td {

struct Particle {
    Vec3 position;  // in simulation space (world, or relative to the emitter when not world space)
    Vec3 velocity;
    float startLifetime = 0;
    float remainingLifetime = 0;
    float size = 0;  // as drawn now, the over-lifetime scale applied
    Color color;     // as drawn now, the over-lifetime alpha applied
    std::uint32_t randomSeed = 0;
};

struct FloatRange {
    float min = 1, max = 1;
};

enum class EmitterShape {
    Point,   // from the emitter's position in every direction
    Circle,  // from anywhere in a disc of shapeRadius, outwards from its centre
    Cone,    // from the emitter's position, within coneHalfAngleDegrees of `direction`
};

struct ParticleBurst {
    float time = 0;  // seconds into the emitter's cycle
    int count = 0;
};

struct ParticleSettings {
    int maxParticles = 100;
    float duration = 5;  // one cycle, in seconds
    bool looping = true;
    float ratePerSecond = 10;
    std::vector<ParticleBurst> bursts;
    FloatRange startLifetime{1, 1};
    FloatRange startSpeed{1, 1};
    FloatRange startSize{1, 1};
    Color startColor = Color::White();
    EmitterShape shape = EmitterShape::Point;
    float shapeRadius = 1;
    float coneHalfAngleDegrees = 25;
    Vec2 direction{0, 1};
    Vec3 gravity{0, -9.81f, 0};
    float gravityModifier = 0;
    // Linear from 1 at birth to these at death: 1 keeps the start value, 0 fades or shrinks away.
    float endSizeScale = 1;
    float endAlphaScale = 1;
    bool worldSpace = true;  // false: particles move with the emitter
};

struct ParticleCollision {
    int targetId = 0;
    Particle particle;  // as it was on entering the area
};

class ParticleSystem {
public:
    explicit ParticleSystem(ParticleSettings settings = {}, std::uint64_t seed = 1);

    const ParticleSettings& Settings() const { return _settings; }
    void SetSettings(ParticleSettings settings);
    void SetSeed(std::uint64_t seed);  // the random sequence starts again from this seed

    void SetPosition(Vec3 position) { _position = position; }
    Vec3 Position() const { return _position; }

    // Play starts a new cycle unless already emitting; Stop ends emission and lets the live ones
    // die; Clear removes every particle and leaves emission as it is.
    void Play();
    void Stop();
    void Clear();
    bool IsEmitting() const { return _emitting; }
    bool IsAlive() const { return _emitting || !_particles.empty(); }
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    float Time() const { return _time; }  // seconds into the current cycle

    // One frame. Collision notices are delivered after the frame's particles have moved.
    void Update(float dt);
    // Fast-forward in fixed steps (warming an emitter up, or a test); also advances when stopped.
    void Simulate(float seconds, float step = 1.0f / 60.0f);

    // Live particles in the same order each call until they change; index i stays particle i.
    void GetParticles(std::vector<Particle>& out) const;
    // Replaces the live particles with the first `count` of `particles`; a lifetime of 0 or less
    // removes that particle now. Size and colour given are taken as the values at the current age.
    void SetParticles(const std::vector<Particle>& particles, int count);

    // Areas in world space. A particle entering one is reported once for that area, and removed
    // when killOnCollision. Moving a target keeps the record of particles already reported.
    void AddCollisionTarget(int id, Rect area, bool killOnCollision = false);
    void AddCollisionTarget(int id, Vec2 center, float radius, bool killOnCollision = false);
    void SetCollisionTargetRect(int id, Rect area);
    void SetCollisionTargetCircle(int id, Vec2 center, float radius);
    void RemoveCollisionTarget(int id);
    Subscription OnParticleCollision(std::function<void(const ParticleCollision&)> handler) {
        return _collisions.Add(std::move(handler));
    }

private:
    struct Live {
        Particle p;
        float baseSize;
        Color baseColor;
        std::vector<int> hitTargets;  // ids already reported for this particle
    };
    struct Target {
        int id;
        bool isCircle;
        Rect rect;
        Vec2 center;
        float radius;
        bool kill;
    };

    void Step(float dt);
    void Emit(int count);
    void EmitBurstsBetween(float from, float to);
    void Appearance(Live& live) const;
    float Age01(const Particle& p) const;
    Target* FindTarget(int id);
    bool Crosses(const Target& target, Vec2 from, Vec2 to) const;
    std::uint32_t NextRandom();
    float RandomUnit();  // [0, 1)
    float RandomIn(FloatRange range);

    ParticleSettings _settings;
    std::uint64_t _rngState = 0;
    Vec3 _position;
    bool _emitting = false;
    float _time = 0;
    float _emitDebt = 0;
    std::vector<Live> _particles;
    std::vector<Target> _targets;
    std::vector<ParticleCollision> _pending;
    CallbackList<const ParticleCollision&> _collisions;
};

}  // namespace td
