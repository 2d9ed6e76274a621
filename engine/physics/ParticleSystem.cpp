/*
 * Simulates 2D particles that are emitted by rate and in bursts, pulled by gravity and tested
 * against rectangular and circular targets. Update runs one Step, which moves and ages the live
 * particles, removes the dead and then emits new ones; the hits it collected in `_pending` go to
 * the handlers afterwards. Settings pass through SetSettings, so the step code can rely on a
 * positive duration and ordered ranges. The random numbers come from one seeded state, so the same
 * seed, settings and calls repeat the same effect.
 */
#include "engine/physics/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

namespace {

constexpr float TwoPi = 6.28318530717959f;

bool Finite(float v) { return std::isfinite(v); }

// Makes a range usable: both ends finite, min not above max, neither below `floor`. With a floor
// of 0, {5, 2} becomes {2, 5} and {-3, 4} becomes {0, 4}; a NaN or infinite end collapses the
// range to {floor, floor}.
FloatRange Ordered(FloatRange r, float floor, const char* what) {
    if (!Finite(r.min) || !Finite(r.max)) {
        Log::Warning("Particles: {} is not a number, using {}", what, floor);
        return {floor, floor};
    }
    if (r.min > r.max) std::swap(r.min, r.max);
    if (r.min < floor) {
        Log::Warning("Particles: {} below {}, raised", what, floor);
        r.min = std::max(r.min, floor);
        r.max = std::max(r.max, floor);
    }
    return r;
}

}  // namespace

ParticleSystem::ParticleSystem(ParticleSettings settings, std::uint64_t seed) {
    SetSettings(std::move(settings));
    SetSeed(seed);
}

void ParticleSystem::SetSettings(ParticleSettings s) {
    if (s.maxParticles < 0) {
        Log::Warning("Particles: maxParticles {} is negative, using 0", s.maxParticles);
        s.maxParticles = 0;
    }
    // Written as !(x > 0) so that NaN is caught too. A positive duration is essential: Step
    // subtracts it in a loop until the time fits.
    if (!(s.duration > 0) || !Finite(s.duration)) {
        Log::Warning("Particles: duration {} is not a positive number, using 1 s", s.duration);
        s.duration = 1;
    }
    if (!(s.ratePerSecond >= 0) || !Finite(s.ratePerSecond)) {
        Log::Warning("Particles: emission rate {} is unusable, using 0", s.ratePerSecond);
        s.ratePerSecond = 0;
    }
    // The lowest lifetime is above zero because Age01 divides by it.
    s.startLifetime = Ordered(s.startLifetime, 1e-3f, "start lifetime");
    s.startSpeed = Ordered(s.startSpeed, 0, "start speed");
    s.startSize = Ordered(s.startSize, 0, "start size");
    // A near-zero vector has no usable angle for the cone, so it points along +y instead.
    if (s.direction.Length() < 1e-6f) s.direction = {0, 1};
    _settings = std::move(s);
    // A lower limit cuts particles from the end of the list, where Emit puts the newest. Survivors
    // keep the lifetime, size and colour they started with.
    if (ParticleCount() > _settings.maxParticles) _particles.resize(static_cast<size_t>(_settings.maxParticles));
}

void ParticleSystem::SetSeed(std::uint64_t seed) { _rngState = seed; }

// Does nothing while already emitting. After a stop it starts the cycle again from zero, and the
// particles still alive stay.
void ParticleSystem::Play() {
    if (_emitting) return;
    _emitting = true;
    _time = 0;
    _emitDebt = 0;
}

// Ends emission only; the live particles keep moving and ageing in Update until they expire.
void ParticleSystem::Stop() { _emitting = false; }

void ParticleSystem::Clear() { _particles.clear(); }

// A zero, negative, NaN or infinite dt changes nothing.
void ParticleSystem::Update(float dt) {
    if (!(dt > 0) || !Finite(dt)) return;
    Step(dt);
    // Handlers run after the step and get copies of the particles, so they may change the particle
    // or target lists without disturbing a loop over them.
    auto pending = std::move(_pending);
    _pending.clear();
    for (const auto& collision : pending) _collisions.Invoke(collision);
}

void ParticleSystem::Simulate(float seconds, float step) {
    if (!(seconds > 0) || !Finite(seconds)) return;
    if (!(step > 0)) step = 1.0f / 60.0f;
    // Whole steps counted up front, so float sums cannot add or lose a step.
    int whole = static_cast<int>(std::floor(seconds / step + 1e-4f));
    float rest = seconds - static_cast<float>(whole) * step;
    for (int i = 0; i < whole; ++i) Update(step);
    if (rest > 1e-6f) Update(rest);
}

void ParticleSystem::Step(float dt) {
    const Vec3 gravity = _settings.gravity * _settings.gravityModifier;
    // Targets are in world coordinates. Particles in local space need the emitter's position added
    // for the test; those in world space already include it.
    const Vec2 origin = _settings.worldSpace ? Vec2{} : _position.XY();
    for (auto& live : _particles) {
        Particle& p = live.p;
        // Age comes first, so a particle that expires in this step neither moves nor hits
        // anything.
        p.remainingLifetime -= dt;
        if (p.remainingLifetime <= 0) continue;
        Vec2 from = p.position.XY() + origin;
        // The new velocity moves the particle in the same step: from rest with gravity -10 and dt
        // 0.5, the velocity becomes -5 and the position changes by -2.5.
        p.velocity = p.velocity + gravity * dt;
        p.position = p.position + p.velocity * dt;
        Appearance(live);
        Vec2 to = p.position.XY() + origin;
        for (const auto& target : _targets) {
            // A particle reports each target id once, even if it stays inside the area for many
            // steps.
            if (std::find(live.hitTargets.begin(), live.hitTargets.end(), target.id) != live.hitTargets.end()) continue;
            if (!Crosses(target, from, to)) continue;
            live.hitTargets.push_back(target.id);
            // The copy is taken before a kill sets the lifetime to zero, so the handler sees the
            // particle as it was at the end of its move.
            _pending.push_back({target.id, p});
            if (target.kill) {
                p.remainingLifetime = 0;
                // A killed particle is not tested against later targets, so the order in which
                // targets were added decides which one gets it.
                break;
            }
        }
    }
    std::erase_if(_particles, [](const Live& live) { return live.p.remainingLifetime <= 0; });

    if (!_emitting) return;
    const float duration = _settings.duration;
    // A single run emits only for what is left of it: at time 0.9 of 1 s, a dt of 0.25 counts as
    // 0.1.
    float emitFor = _settings.looping ? dt : std::min(dt, duration - _time);
    // The debt carries fractions of a particle between steps. At 10 per second and dt 0.016 it
    // grows by 0.16, so the seventh step reaches 1.12, emits one and keeps 0.12. Particles that do
    // not fit under the limit are not made up later.
    _emitDebt += _settings.ratePerSecond * std::max(0.0f, emitFor);
    int byRate = static_cast<int>(std::floor(_emitDebt));
    _emitDebt -= static_cast<float>(byRate);
    Emit(byRate);

    float from = _time, to = _time + dt;
    // Each pass finishes one cycle, so a long dt skips no burst inside it. Looping with duration
    // 1, time 0.9 and dt 2.3 covers 0.9 to 1, then 0 to 1 twice, then 0 to 0.2 after the loop.
    while (to >= duration) {
        EmitBurstsBetween(from, duration);
        if (!_settings.looping) {
            // A burst set at the very end still goes off.
            for (const auto& burst : _settings.bursts)
                if (burst.time == duration) Emit(burst.count);
            _time = duration;
            _emitting = false;
            return;
        }
        from = 0;
        to -= duration;
    }
    EmitBurstsBetween(from, to);
    _time = to;
}

// The start is included and the end is not, so a burst on the border of two steps goes off once,
// in the later one.
void ParticleSystem::EmitBurstsBetween(float from, float to) {
    for (const auto& burst : _settings.bursts)
        if (burst.time >= from && burst.time < to) Emit(burst.count);
}

void ParticleSystem::Emit(int count) {
    // What exceeds the free room is dropped and draws no random numbers. A zero or negative count
    // emits nothing.
    count = std::min(count, _settings.maxParticles - ParticleCount());
    const ParticleSettings& s = _settings;
    const Vec2 origin = s.worldSpace ? _position.XY() : Vec2{};
    for (int i = 0; i < count; ++i) {
        Live live;
        Particle& p = live.p;
        // The order of the random draws is part of the result: adding or moving one changes what a
        // given seed produces.
        p.randomSeed = NextRandom();
        p.startLifetime = RandomIn(s.startLifetime);
        p.remainingLifetime = p.startLifetime;
        float speed = RandomIn(s.startSpeed);
        live.baseSize = RandomIn(s.startSize);
        live.baseColor = s.startColor;
        Vec2 offset;
        float angle = 0;
        switch (s.shape) {
            case EmitterShape::Point: angle = RandomUnit() * TwoPi; break;
            case EmitterShape::Circle: {
                angle = RandomUnit() * TwoPi;
                // A random 0.25 gives half the radius, and the disc inside that has a quarter of
                // the area. The particle flies outward along the same angle.
                float r = s.shapeRadius * std::sqrt(RandomUnit());  // even over the disc's area
                offset = Vec2{std::cos(angle), std::sin(angle)} * r;
                break;
            }
            case EmitterShape::Cone:
                // The random number is spread over -1 to 1: with a half angle of 30 degrees, 0.75
                // turns the direction by +15.
                angle = std::atan2(s.direction.y, s.direction.x) +
                        (RandomUnit() * 2 - 1) * DegToRad(s.coneHalfAngleDegrees);
                break;
        }
        Vec2 direction{std::cos(angle), std::sin(angle)};
        p.position = Vec3(origin + offset, s.worldSpace ? _position.z : 0);
        p.velocity = Vec3(direction * speed, 0);
        Appearance(live);
        _particles.push_back(std::move(live));
    }
}

// Runs from 0 at birth to 1 at death; with 0.5 s left of 2 s it is 0.75. A start lifetime that is
// not positive, which SetParticles can bring in, counts as fully aged.
float ParticleSystem::Age01(const Particle& p) const {
    if (!(p.startLifetime > 0)) return 1;
    return std::clamp(1 - p.remainingLifetime / p.startLifetime, 0.0f, 1.0f);
}

// Scales the base values, not the current ones, so repeated steps do not compound. A base size of
// 10 with an end scale of 0.5 is 7.5 at half age.
void ParticleSystem::Appearance(Live& live) const {
    float t = Age01(live.p);
    live.p.size = live.baseSize * Lerp(1, _settings.endSizeScale, t);
    live.p.color = live.baseColor.WithAlpha(live.baseColor.a * Lerp(1, _settings.endAlphaScale, t));
}

void ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out.clear();
    out.reserve(_particles.size());
    for (const auto& live : _particles) out.push_back(live.p);
}

// Replaces all particles by the first `count` given, skipping dead ones. The list should keep the
// order of GetParticles, because the record of targets already hit is carried over by index.
void ParticleSystem::SetParticles(const std::vector<Particle>& particles, int count) {
    TD_ASSERT(count >= 0 && static_cast<size_t>(count) <= particles.size(),
              "SetParticles: count must be between 0 and the vector's size");
    count = std::min(count, _settings.maxParticles);
    std::vector<Live> next;
    next.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Particle& p = particles[static_cast<size_t>(i)];
        if (!(p.remainingLifetime > 0)) continue;
        Live live;
        live.p = p;
        if (i < ParticleCount()) live.hitTargets = std::move(_particles[static_cast<size_t>(i)].hitTargets);
        float t = Age01(p);
        float sizeScale = Lerp(1, _settings.endSizeScale, t);
        float alphaScale = Lerp(1, _settings.endAlphaScale, t);
        // Undoes Appearance, so that the next step arrives at the size the caller set: 7.5 at
        // scale 0.75 gives a base of 10. A scale near zero cannot be divided out, so the value
        // itself becomes the base.
        live.baseSize = std::abs(sizeScale) > 1e-4f ? p.size / sizeScale : p.size;
        live.baseColor = p.color.WithAlpha(std::abs(alphaScale) > 1e-4f ? p.color.a / alphaScale : p.color.a);
        next.push_back(std::move(live));
    }
    _particles = std::move(next);
}

// The pointer goes into the vector and is valid only until a target is added or removed.
ParticleSystem::Target* ParticleSystem::FindTarget(int id) {
    auto it = std::find_if(_targets.begin(), _targets.end(), [id](const Target& t) { return t.id == id; });
    return it == _targets.end() ? nullptr : &*it;
}

void ParticleSystem::AddCollisionTarget(int id, Rect area, bool killOnCollision) {
    if (FindTarget(id)) {
        Log::Warning("Particles: collision target {} added twice, the later one kept", id);
        RemoveCollisionTarget(id);
    }
    _targets.push_back({id, false, area, {}, 0, killOnCollision});
}

void ParticleSystem::AddCollisionTarget(int id, Vec2 center, float radius, bool killOnCollision) {
    if (FindTarget(id)) {
        Log::Warning("Particles: collision target {} added twice, the later one kept", id);
        RemoveCollisionTarget(id);
    }
    // A negative radius becomes 0, which only a path through the centre itself can hit.
    _targets.push_back({id, true, {}, center, std::max(0.0f, radius), killOnCollision});
}

void ParticleSystem::SetCollisionTargetRect(int id, Rect area) {
    Target* target = FindTarget(id);
    if (!target) {
        Log::Warning("Particles: no collision target {} to move", id);
        return;
    }
    // Also turns a circle into a rectangle; the kill flag and the place in the test order stay.
    target->isCircle = false;
    target->rect = area;
}

void ParticleSystem::SetCollisionTargetCircle(int id, Vec2 center, float radius) {
    Target* target = FindTarget(id);
    if (!target) {
        Log::Warning("Particles: no collision target {} to move", id);
        return;
    }
    target->isCircle = true;
    target->center = center;
    target->radius = std::max(0.0f, radius);
}

void ParticleSystem::RemoveCollisionTarget(int id) {
    // Particles keep the id in their own records, so one that already hit this target will not hit
    // a new target with the same id.
    std::erase_if(_targets, [id](const Target& t) { return t.id == id; });
}

// The whole path of the step is tested, so a fast spark cannot skip over a thin basket.
bool ParticleSystem::Crosses(const Target& target, Vec2 from, Vec2 to) const {
    Vec2 d = to - from;
    if (target.isCircle) {
        float lengthSq = d.x * d.x + d.y * d.y;
        float t = 0;
        if (lengthSq > 0) {
            Vec2 toCenter = target.center - from;
            // Projects the centre onto the path and clamps to its ends, giving the fraction where
            // the path is nearest. A particle at rest keeps t = 0 and is tested as a point.
            t = std::clamp((toCenter.x * d.x + toCenter.y * d.y) / lengthSq, 0.0f, 1.0f);
        }
        Vec2 closest = from + d * t;
        return (closest - target.center).Length() <= target.radius;
    }
    // Clip the segment against the rectangle's slabs.
    const Rect& r = target.rect;
    // Fractions of the path between which it lies within the slabs tested so far. From (0, 0) to
    // (10, 0) against x 4 to 6 and y -1 to 1, x gives 0.4 to 0.6 and y leaves that unchanged: a
    // hit.
    float enter = 0, leave = 1;
    const float origin[2] = {from.x, from.y}, delta[2] = {d.x, d.y};
    const float lo[2] = {r.x, r.y}, hi[2] = {r.x + r.w, r.y + r.h};
    for (int axis = 0; axis < 2; ++axis) {
        // No movement along this axis: dividing would fail, so the start alone decides.
        if (std::abs(delta[axis]) < 1e-12f) {
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return false;
            continue;
        }
        float t0 = (lo[axis] - origin[axis]) / delta[axis];
        float t1 = (hi[axis] - origin[axis]) / delta[axis];
        // Moving in the negative direction meets the high edge first.
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

std::uint32_t ParticleSystem::NextRandom() {
    // splitmix64: the same numbers on every compiler and standard library.
    std::uint64_t z = (_rngState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

// Keeps 24 bits, as many as a float holds exactly, so the result is at least 0 and always below 1.
float ParticleSystem::RandomUnit() { return static_cast<float>(NextRandom() >> 8) * (1.0f / 16777216.0f); }

// Draws a number even when min equals max, so such a range does not shift the later draws.
float ParticleSystem::RandomIn(FloatRange range) { return range.min + (range.max - range.min) * RandomUnit(); }

}  // namespace td
