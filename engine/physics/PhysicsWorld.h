#pragma once
// 2D rigid bodies on Box2D: maze walls, trigger areas, a character dragged by a finger, ray casts.
//
// Driving: the app calls PhysicsWorld::Update(dt) once per frame, or RunOn(scheduler) does it from
// FrameScheduler::OnFrame. The world steps at a fixed 1/60 s out of the accumulated frame time, at
// most Settings::maxStepsPerFrame steps per frame (the rest of a long frame is dropped, so a stall
// cannot snowball). Trigger and contact notices are collected during a step and delivered after it,
// on the frame thread, so handlers may create and destroy bodies.
//
// Units are the scene's world units, y up, angles in degrees. Box2D moves a body at most
// 2 metres per step; unitsPerMeter maps scene units onto metres when the scene's numbers are big.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Subscription.h"
#include "engine/physics/CallbackList.h"

class b2World;
class b2Body;
class b2Fixture;
struct b2FixtureDef;

namespace td {

enum class BodyType { Static, Kinematic, Dynamic };

struct ColliderOptions {
    bool isTrigger = false;  // overlaps are reported, nothing is pushed
    float friction = 0.2f;
    float restitution = 0.0f;
    float density = 1.0f;
    std::uint16_t category = 0x0001;  // the layer bits this collider is on
    std::uint16_t mask = 0xFFFF;      // the layers it meets
};

// Which colliders a ray cast or point query sees.
struct QueryFilter {
    std::uint16_t mask = 0xFFFF;
    bool includeTriggers = true;
};

class PhysicsBody;
class PhysicsWorld;

struct RayHit {
    PhysicsBody* body = nullptr;
    Vec2 point;
    Vec2 normal;
    float fraction = 0;  // 0 at `from`, 1 at `to`
};

// A body owned by its world, handed out as a shared handle. Destroy() removes it after the current
// step; a handle that outlives its body or its world is inert: getters return the last state,
// setters do nothing, IsValid() is false.
class PhysicsBody : public std::enable_shared_from_this<PhysicsBody> {
public:
    using Handler = std::function<void(PhysicsBody& other)>;

    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;
    ~PhysicsBody();

    bool IsValid() const { return _body != nullptr && !_destroyed; }
    // Safe at any time, inside a notice handler too; its own handlers are dropped at once.
    void Destroy();
    BodyType Type() const { return _type; }

    Vec2 Position() const;
    float RotationDegrees() const;
    void SetPosition(Vec2 position);  // a teleport: no sweep, contacts update on the next step
    void SetRotationDegrees(float degrees);
    Vec2 Velocity() const;
    void SetVelocity(Vec2 velocity);
    void SetFixedRotation(bool fixed);
    void SetBullet(bool bullet);  // continuous collision against other moving bodies too
    void SetLinearDamping(float damping);
    void SetGravityScale(float scale);

    // Colliders; false (and a warning) for a degenerate shape, which is left out.
    bool AddBox(Vec2 size, Vec2 offset = {}, const ColliderOptions& options = {});
    bool AddCircle(float radius, Vec2 offset = {}, const ColliderOptions& options = {});
    bool AddEdge(Vec2 a, Vec2 b, const ColliderOptions& options = {});
    // Built from two-sided edges (Box2D's own chain blocks from one side only, and a finger may
    // pull from either side); `loop` joins the last point to the first.
    bool AddChain(const std::vector<Vec2>& points, bool loop, const ColliderOptions& options = {});

    // For a dragged body: each step it gets the velocity that reaches `target` in that step (capped
    // by MaxSpeed), the solver stops it at walls, and once there its velocity is zeroed. The target
    // stays until reached or StopMoving(). Turns on bullet mode.
    void MoveTowards(Vec2 target);
    void StopMoving();  // drops the target and zeroes the velocity
    bool IsMoving() const { return _target.has_value(); }
    void SetMaxSpeed(float unitsPerSecond) { _maxSpeed = unitsPerSecond; }
    float MaxSpeed() const { return _maxSpeed; }

    // Fired after the step in which any collider of `other` starts (stops) overlapping a trigger
    // collider of this body or the other way round; once per pair of bodies, both are told.
    Subscription OnTriggerEnter(Handler handler) { return _triggerEnter.Add(std::move(handler)); }
    Subscription OnTriggerExit(Handler handler) { return _triggerExit.Add(std::move(handler)); }
    // The same for solid (non-trigger) contacts.
    Subscription OnContactBegin(Handler handler) { return _contactBegin.Add(std::move(handler)); }
    Subscription OnContactEnd(Handler handler) { return _contactEnd.Add(std::move(handler)); }

    // The scene's tag to find its node or component again; kept after the body is gone.
    void SetUserData(std::any data) { _userData = std::move(data); }
    const std::any& UserData() const { return _userData; }
    template <class T>
    T* UserDataAs() {
        return std::any_cast<T>(&_userData);
    }

private:
    friend class PhysicsWorld;
    PhysicsBody(PhysicsWorld* world, b2Body* body, BodyType type, std::uint64_t id);

    bool AddFixture(b2FixtureDef& def, const ColliderOptions& options);
    void Detach();  // the b2Body is gone: remember the last state, forget the world
    void DropHandlers();

    PhysicsWorld* _world;
    b2Body* _body;
    BodyType _type;
    std::uint64_t _id;
    bool _destroyed = false;
    Vec2 _lastPosition;
    float _lastRotation = 0;
    std::optional<Vec2> _target;
    float _maxSpeed = 1e6f;
    std::any _userData;
    CallbackList<PhysicsBody&> _triggerEnter, _triggerExit, _contactBegin, _contactEnd;
};

class PhysicsWorld {
public:
    static constexpr double StepSeconds = 1.0 / 60.0;

    struct Settings {
        Vec2 gravity{0, 0};  // top-down maze: none
        float unitsPerMeter = 1.0f;
        int maxStepsPerFrame = 4;
        int velocityIterations = 8;
        int positionIterations = 3;
    };

    PhysicsWorld();
    explicit PhysicsWorld(Settings settings);
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld();

    std::shared_ptr<PhysicsBody> CreateBody(BodyType type, Vec2 position);

    // Feeds the frame's time in; runs whole steps and delivers their notices.
    void Update(double dtSeconds);
    // Calls Update every frame; does nothing once this world is gone.
    Subscription RunOn(FrameScheduler& scheduler);

    void SetGravity(Vec2 gravity);
    Vec2 Gravity() const;
    const Settings& GetSettings() const { return _settings; }
    std::uint64_t StepCount() const { return _stepCount; }
    size_t BodyCount() const;  // live bodies, destroyed ones not counted

    // The closest collider the segment meets; nothing for a zero-length segment.
    std::optional<RayHit> RayCast(Vec2 from, Vec2 to, QueryFilter filter = {}) const;
    // A body with a collider under the point (edges have no area); dynamic before kinematic before
    // static, then the oldest.
    PhysicsBody* OverlapPoint(Vec2 point, QueryFilter filter = {}) const;

private:
    friend class PhysicsBody;
    class Listener;

    enum class NoticeKind { TriggerEnter, TriggerExit, ContactBegin, ContactEnd };
    struct Notice {
        NoticeKind kind;
        std::shared_ptr<PhysicsBody> first, second;  // first owns the trigger, if only one does
    };
    using BodyPair = std::pair<PhysicsBody*, PhysicsBody*>;

    void OnFixturesTouch(b2Fixture* a, b2Fixture* b, bool begin);
    void Step();
    void Settle();  // removes destroyed bodies and delivers notices until nothing is left
    void Deliver(const Notice& notice);
    bool Passes(const b2Fixture* fixture, const QueryFilter& filter) const;
    float ToBox(float length) const { return length / _settings.unitsPerMeter; }
    float FromBox(float length) const { return length * _settings.unitsPerMeter; }

    Settings _settings;
    std::unique_ptr<b2World> _world;
    std::unique_ptr<Listener> _listener;
    std::vector<std::shared_ptr<PhysicsBody>> _bodies;
    std::vector<std::shared_ptr<PhysicsBody>> _doomed;
    std::vector<Notice> _notices;
    std::map<BodyPair, int> _triggerPairs, _contactPairs;  // touching collider pairs per body pair
    double _accumulator = 0;
    std::uint64_t _stepCount = 0;
    std::uint64_t _nextId = 1;
    AliveToken _alive;
};

}  // namespace td
