/*
 * Runs a Box2D world in fixed steps and presents it in game units, converting at the border with
 * ToBox and FromBox. Update collects frame time and, for each step due, steers bodies that have a
 * move target, advances Box2D and then settles. Contacts reported by Box2D during a step are only
 * queued as notices; Settle removes destroyed bodies and calls the handlers once Box2D is idle, so
 * handlers may create or destroy bodies. A PhysicsBody is a shared handle that outlives its b2Body
 * and keeps its last position and rotation.
 */
#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

namespace {

constexpr float RadToDeg(float r) { return r * 180.0f / 3.14159265358979f; }

bool IsFinite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// CreateBody stores the handle's address in the b2Body's user data and Detach zeroes it, so
// callers must expect null. The const_cast is there because Box2D's GetUserData is not a const
// method.
PhysicsBody* BodyOf(const b2Fixture* fixture) {
    return reinterpret_cast<PhysicsBody*>(const_cast<b2Fixture*>(fixture)->GetBody()->GetUserData().pointer);
}

b2BodyType ToBoxType(BodyType type) {
    switch (type) {
        case BodyType::Static: return b2_staticBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Dynamic: return b2_dynamicBody;
    }
    return b2_staticBody;
}

}  // namespace

// Box2D calls these inside Step (and inside DestroyBody); they only record.
class PhysicsWorld::Listener final : public b2ContactListener {
public:
    explicit Listener(PhysicsWorld& world) : _world(world) {}
    void BeginContact(b2Contact* contact) override {
        _world.OnFixturesTouch(contact->GetFixtureA(), contact->GetFixtureB(), true);
    }
    void EndContact(b2Contact* contact) override {
        _world.OnFixturesTouch(contact->GetFixtureA(), contact->GetFixtureB(), false);
    }

private:
    PhysicsWorld& _world;
};

// ---- PhysicsBody ----

PhysicsBody::PhysicsBody(PhysicsWorld* world, b2Body* body, BodyType type, std::uint64_t id)
    : _world(world), _body(body), _type(type), _id(id) {}

// Does not touch the b2Body: the world frees that in Settle or together with the b2World.
PhysicsBody::~PhysicsBody() = default;

// Takes effect in two stages. At once the body loses its target and handlers and is skipped by
// queries and steering; the flag also keeps a second call from queuing it again. The queued shared
// pointer keeps the handle alive until Settle.
void PhysicsBody::Destroy() {
    if (_destroyed || !_world) return;
    _destroyed = true;
    _target.reset();
    DropHandlers();
    // The b2Body goes when the world settles: never under a running step or notice loop.
    _world->_doomed.push_back(shared_from_this());
}

// Cuts the handle loose when the world is going away. The position and angle must be saved first,
// because both getters read through _body. A second call finds _body null and leaves the saved
// values alone.
void PhysicsBody::Detach() {
    if (_body) {
        _lastPosition = Position();
        _lastRotation = RotationDegrees();
        _body->GetUserData().pointer = 0;
    }
    _body = nullptr;
    _world = nullptr;
    _destroyed = true;
    _target.reset();
    DropHandlers();
}

void PhysicsBody::DropHandlers() {
    _triggerEnter.Clear();
    _triggerExit.Clear();
    _contactBegin.Clear();
    _contactEnd.Clear();
}

// Still answers after the b2Body is gone, so an exit handler can ask where the destroyed body was.
Vec2 PhysicsBody::Position() const {
    if (!_body) return _lastPosition;
    b2Vec2 p = _body->GetPosition();
    return {_world->FromBox(p.x), _world->FromBox(p.y)};
}

float PhysicsBody::RotationDegrees() const { return _body ? RadToDeg(_body->GetAngle()) : _lastRotation; }

// Jumps there without sweeping the path between. A MoveTowards target stays in force, and the next
// step steers from the new place.
void PhysicsBody::SetPosition(Vec2 position) {
    if (!IsValid()) return;
    if (!IsFinite(position)) {
        Log::Warning("Physics: ignored a position that is not a number");
        return;
    }
    _body->SetTransform({_world->ToBox(position.x), _world->ToBox(position.y)}, _body->GetAngle());
}

void PhysicsBody::SetRotationDegrees(float degrees) {
    if (!IsValid()) return;
    _body->SetTransform(_body->GetPosition(), DegToRad(degrees));
}

Vec2 PhysicsBody::Velocity() const {
    if (!_body) return {};
    b2Vec2 v = _body->GetLinearVelocity();
    return {_world->FromBox(v.x), _world->FromBox(v.y)};
}

// While a MoveTowards target is set, the next step overwrites this velocity.
void PhysicsBody::SetVelocity(Vec2 velocity) {
    if (!IsValid() || !IsFinite(velocity)) return;
    _body->SetLinearVelocity({_world->ToBox(velocity.x), _world->ToBox(velocity.y)});
}

void PhysicsBody::SetFixedRotation(bool fixed) {
    if (IsValid()) _body->SetFixedRotation(fixed);
}

void PhysicsBody::SetBullet(bool bullet) {
    if (IsValid()) _body->SetBullet(bullet);
}

void PhysicsBody::SetLinearDamping(float damping) {
    if (IsValid()) _body->SetLinearDamping(damping);
}

void PhysicsBody::SetGravityScale(float scale) {
    if (IsValid()) _body->SetGravityScale(scale);
}

bool PhysicsBody::AddFixture(b2FixtureDef& def, const ColliderOptions& options) {
    def.isSensor = options.isTrigger;
    def.friction = options.friction;
    def.restitution = options.restitution;
    def.density = options.density;
    def.filter.categoryBits = options.category;
    def.filter.maskBits = options.mask;
    // Box2D clones the shape, which is why the callers can pass one that lives on their stack.
    _body->CreateFixture(&def);
    return true;
}

bool PhysicsBody::AddBox(Vec2 size, Vec2 offset, const ColliderOptions& options) {
    if (!IsValid()) return false;
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(size.x > 0 && size.y > 0) || !IsFinite(size) || !IsFinite(offset)) {
        Log::Warning("Physics: left out a box collider of size {}x{}", size.x, size.y);
        return false;
    }
    const PhysicsWorld& w = *_world;
    b2PolygonShape shape;
    // SetAsBox takes half extents, hence the division by two.
    shape.SetAsBox(w.ToBox(size.x / 2), w.ToBox(size.y / 2), {w.ToBox(offset.x), w.ToBox(offset.y)}, 0);
    b2FixtureDef def;
    def.shape = &shape;
    return AddFixture(def, options);
}

bool PhysicsBody::AddCircle(float radius, Vec2 offset, const ColliderOptions& options) {
    if (!IsValid()) return false;
    if (!(radius > 0) || !std::isfinite(radius) || !IsFinite(offset)) {
        Log::Warning("Physics: left out a circle collider of radius {}", radius);
        return false;
    }
    b2CircleShape shape;
    shape.m_radius = _world->ToBox(radius);
    shape.m_p = {_world->ToBox(offset.x), _world->ToBox(offset.y)};
    b2FixtureDef def;
    def.shape = &shape;
    return AddFixture(def, options);
}

bool PhysicsBody::AddEdge(Vec2 a, Vec2 b, const ColliderOptions& options) {
    if (!IsValid()) return false;
    // The length is compared after conversion because b2_linearSlop is in Box2D's units, not game
    // units.
    if (!IsFinite(a) || !IsFinite(b) || _world->ToBox((b - a).Length()) < b2_linearSlop) {
        Log::Warning("Physics: left out an edge collider shorter than Box2D can use");
        return false;
    }
    b2EdgeShape shape;
    shape.SetTwoSided({_world->ToBox(a.x), _world->ToBox(a.y)}, {_world->ToBox(b.x), _world->ToBox(b.y)});
    b2FixtureDef def;
    def.shape = &shape;
    return AddFixture(def, options);
}

// Builds separate two-sided edges, not a Box2D chain shape. Four points give three edges, or four
// when looped, the last running from point 3 back to point 0 through the modulo.
bool PhysicsBody::AddChain(const std::vector<Vec2>& points, bool loop, const ColliderOptions& options) {
    if (!IsValid()) return false;
    if (points.size() < (loop ? 3u : 2u)) {
        Log::Warning("Physics: left out a chain collider of {} points", points.size());
        return false;
    }
    bool any = false;
    size_t segments = loop ? points.size() : points.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
        Vec2 a = points[i], b = points[(i + 1) % points.size()];
        // Only the unusable segment is skipped: points A, B, B, C still give the edges A-B and
        // B-C. A point that is not finite loses the segments on both sides of it and leaves a gap.
        if (!IsFinite(a) || !IsFinite(b) || _world->ToBox((b - a).Length()) < b2_linearSlop) continue;
        b2EdgeShape shape;
        shape.SetTwoSided({_world->ToBox(a.x), _world->ToBox(a.y)}, {_world->ToBox(b.x), _world->ToBox(b.y)});
        b2FixtureDef def;
        def.shape = &shape;
        // AddFixture has to stand left of the ||; on the right it would no longer be called once
        // one edge had succeeded.
        any = AddFixture(def, options) || any;
    }
    if (!any) Log::Warning("Physics: left out a chain collider whose points all coincide");
    return any;
}

// Only records the target; Step works out the velocity anew before each step until the body
// arrives. A later call replaces the target.
void PhysicsBody::MoveTowards(Vec2 target) {
    if (!IsValid()) return;
    TD_ASSERT(_type != BodyType::Static, "MoveTowards needs a dynamic (or kinematic) body; static bodies never move");
    if (!IsFinite(target)) {
        Log::Warning("Physics: ignored a move target that is not a number");
        return;
    }
    _target = target;
    // Bullet mode sweeps fast movement against other moving bodies too, so it does not tunnel
    // through them. It stays on after arrival.
    _body->SetBullet(true);
    _body->SetAwake(true);
}

void PhysicsBody::StopMoving() {
    // The target must go as well, or the next step would set the body moving again.
    _target.reset();
    if (IsValid()) _body->SetLinearVelocity({0, 0});
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : PhysicsWorld(Settings{}) {}

PhysicsWorld::PhysicsWorld(Settings settings) : _settings(settings) {
    if (!(_settings.unitsPerMeter > 0) || !std::isfinite(_settings.unitsPerMeter)) {
        Log::Warning("Physics: unitsPerMeter {} is unusable, using 1", _settings.unitsPerMeter);
        _settings.unitsPerMeter = 1;
    }
    // With a limit of 0 no step would ever run, and Update would throw away the time of each
    // frame.
    _settings.maxStepsPerFrame = std::max(1, _settings.maxStepsPerFrame);
    _world = std::make_unique<b2World>(b2Vec2{ToBox(_settings.gravity.x), ToBox(_settings.gravity.y)});
    _listener = std::make_unique<Listener>(*this);
    _world->SetContactListener(_listener.get());
    // Few bodies; a sleeping body would miss a trigger moved onto it.
    _world->SetAllowSleeping(false);
}

// The order matters: the listener goes first so that teardown queues no notices, then the handles
// save their state while their b2Bodies still exist, and the b2World goes last. A body awaiting
// Settle is in both lists and is detached twice.
PhysicsWorld::~PhysicsWorld() {
    _world->SetContactListener(nullptr);
    for (auto& body : _bodies) body->Detach();
    for (auto& body : _doomed) body->Detach();
    _notices.clear();
    _world.reset();
}

// The world keeps its own shared pointer, so a body lives on when the caller drops the returned
// one, until Destroy. Ids rise in order of creation, which OverlapPoint uses to break ties.
std::shared_ptr<PhysicsBody> PhysicsWorld::CreateBody(BodyType type, Vec2 position) {
    if (!IsFinite(position)) {
        Log::Warning("Physics: a body placed at a position that is not a number starts at the origin");
        position = {};
    }
    b2BodyDef def;
    def.type = ToBoxType(type);
    def.position = {ToBox(position.x), ToBox(position.y)};
    b2Body* b = _world->CreateBody(&def);
    std::shared_ptr<PhysicsBody> body(new PhysicsBody(this, b, type, _nextId++));
    b->GetUserData().pointer = reinterpret_cast<uintptr_t>(body.get());
    _bodies.push_back(body);
    return body;
}

// Time left over is carried to the next frame. With steps of 1/60 s and a limit of 3, a frame of
// 0.04 s runs two steps and keeps about 0.0067 s. A zero, negative or non-finite time does nothing
// at all, so destroyed bodies then wait for a later frame.
void PhysicsWorld::Update(double dtSeconds) {
    if (!(dtSeconds > 0) || !std::isfinite(dtSeconds)) return;
    Settle();  // bodies destroyed since the last frame leave before anything moves
    _accumulator += dtSeconds;
    int steps = 0;
    // The small slack keeps a frame of exactly 1/60 s from missing its step to rounding.
    while (_accumulator + 1e-9 >= StepSeconds && steps < _settings.maxStepsPerFrame) {
        // The slack can admit a step when slightly too little time is there; the clamp keeps the
        // remainder from going negative.
        _accumulator = std::max(0.0, _accumulator - StepSeconds);
        ++steps;
        Step();
        // Settling after each step lets handlers see the world as that step left it, and their
        // changes count in the next one.
        Settle();
    }
    // A long frame's time beyond the last allowed step is dropped, not owed to the next frames.
    if (steps == _settings.maxStepsPerFrame) _accumulator = 0;
}

Subscription PhysicsWorld::RunOn(FrameScheduler& scheduler) {
    // The callback tests this token before it touches the world, as the subscription may outlive
    // it.
    std::weak_ptr<char> alive = _alive.Watch();
    return scheduler.OnFrame([this, alive](double dt) {
        if (!alive.expired()) Update(dt);
    });
}

void PhysicsWorld::Step() {
    const float h = static_cast<float>(StepSeconds);
    for (auto& body : _bodies) {
        if (!body->_target || body->_destroyed) continue;
        b2Vec2 target{ToBox(body->_target->x), ToBox(body->_target->y)};
        // This speed would cover the whole distance in one step, and the cap below spreads it over
        // several. At 1/60 s, 0.5 m asks for 30 m/s; capped at 6 m/s the body moves 0.1 m a step
        // and needs five.
        b2Vec2 velocity = (1.0f / h) * (target - body->_body->GetPosition());
        float maxSpeed = ToBox(body->_maxSpeed);
        float speed = velocity.Length();
        if (speed > maxSpeed) velocity *= maxSpeed / speed;
        body->_body->SetLinearVelocity(velocity);
    }
    _world->Step(h, _settings.velocityIterations, _settings.positionIterations);
    ++_stepCount;
    const float reached = 0.5f * b2_linearSlop;
    for (auto& body : _bodies) {
        if (!body->_target || body->_destroyed) continue;
        b2Vec2 target{ToBox(body->_target->x), ToBox(body->_target->y)};
        // Arrival is judged after the step, with a small tolerance for rounding. Zeroing the
        // velocities stops the body from coasting past. A blocked body keeps its target and goes
        // on pushing.
        if ((target - body->_body->GetPosition()).Length() <= reached) {
            body->_body->SetLinearVelocity({0, 0});
            body->_body->SetAngularVelocity(0);
            body->_target.reset();
        }
    }
}

// Counts touching fixture pairs per pair of bodies, so bodies made of several fixtures give one
// begin and one end. If two fixtures of a body enter a trigger, the count goes 1, 2 and only the 1
// is announced; on leaving it goes 1, 0 and only the 0 is. Triggers and solid contacts are counted
// apart.
void PhysicsWorld::OnFixturesTouch(b2Fixture* a, b2Fixture* b, bool begin) {
    PhysicsBody* bodyA = BodyOf(a);
    PhysicsBody* bodyB = BodyOf(b);
    if (!bodyA || !bodyB || bodyA == bodyB) return;
    bool trigger = a->IsSensor() || b->IsSensor();
    // The trigger's owner is told first.
    if (trigger && !a->IsSensor()) std::swap(bodyA, bodyB);
    // Ordering the key by address makes A-B and B-A share one counter, whichever way round Box2D
    // reports them. The notice keeps the order chosen above.
    BodyPair key = std::less<PhysicsBody*>{}(bodyA, bodyB) ? BodyPair{bodyA, bodyB} : BodyPair{bodyB, bodyA};
    auto& pairs = trigger ? _triggerPairs : _contactPairs;
    int& count = pairs[key];
    NoticeKind kind;
    if (begin) {
        if (++count != 1) return;
        kind = trigger ? NoticeKind::TriggerEnter : NoticeKind::ContactBegin;
    } else {
        if (--count > 0) return;
        // Leaves no raw pointers behind for bodies that may soon be freed. The count reference is
        // dead from here on.
        pairs.erase(key);
        kind = trigger ? NoticeKind::TriggerExit : NoticeKind::ContactEnd;
    }
    // The shared pointers keep both handles alive until delivery, even if the world has let go of
    // one.
    _notices.push_back({kind, bodyA->shared_from_this(), bodyB->shared_from_this()});
}

// Repeats until nothing is doomed and no notice waits, since each can cause the other. If a
// handler destroys a body inside a trigger, the next round removes it and tells the trigger's
// owner of the exit before another step runs.
void PhysicsWorld::Settle() {
    for (;;) {
        while (!_doomed.empty()) {
            auto doomed = std::move(_doomed);
            _doomed.clear();
            for (auto& body : doomed) {
                if (!body->_body) continue;
                body->_lastPosition = body->Position();
                body->_lastRotation = body->RotationDegrees();
                // _body and its user data must still be in place here, because the listener finds
                // both handles through them while the contacts end.
                _world->DestroyBody(body->_body);  // ends its contacts: exit notices for the others
                body->_body = nullptr;
                body->_world = nullptr;
                std::erase(_bodies, body);
            }
        }
        if (_notices.empty()) return;
        // Moved out first so that whatever handlers queue goes to a fresh list and waits for the
        // next round, instead of changing the one being walked.
        auto notices = std::move(_notices);
        _notices.clear();
        for (const auto& notice : notices) Deliver(notice);
    }
}

// Calls each body's handlers with the other body as the argument.
void PhysicsWorld::Deliver(const Notice& notice) {
    auto pick = [&](PhysicsBody& body) -> CallbackList<PhysicsBody&>& {
        switch (notice.kind) {
            case NoticeKind::TriggerEnter: return body._triggerEnter;
            case NoticeKind::TriggerExit: return body._triggerExit;
            case NoticeKind::ContactBegin: return body._contactBegin;
            case NoticeKind::ContactEnd: return body._contactEnd;
        }
        return body._contactEnd;
    };
    // A destroyed body hears nothing more, but the one it touched still hears of it.
    if (!notice.first->_destroyed) pick(*notice.first).Invoke(*notice.second);
    // Checked only after the first body's handlers have run: if they destroyed the second body, it
    // is not called.
    if (!notice.second->_destroyed) pick(*notice.second).Invoke(*notice.first);
}

void PhysicsWorld::SetGravity(Vec2 gravity) {
    if (!IsFinite(gravity)) return;
    _settings.gravity = gravity;
    _world->SetGravity({ToBox(gravity.x), ToBox(gravity.y)});
}

Vec2 PhysicsWorld::Gravity() const { return _settings.gravity; }

size_t PhysicsWorld::BodyCount() const {
    // Destroyed bodies stay in the list until Settle, so they are left out of the count here.
    return static_cast<size_t>(std::count_if(_bodies.begin(), _bodies.end(), [](auto& b) { return !b->_destroyed; }));
}

// The common gate for rays and point queries. Only the fixture's category is compared with the
// query's mask: mask 6 accepts category 2 and refuses category 1. The fixture's own mask plays no
// part.
bool PhysicsWorld::Passes(const b2Fixture* fixture, const QueryFilter& filter) const {
    const PhysicsBody* body = BodyOf(fixture);
    if (!body || body->_destroyed) return false;
    if (fixture->IsSensor() && !filter.includeTriggers) return false;
    return (fixture->GetFilterData().categoryBits & filter.mask) != 0;
}

std::optional<RayHit> PhysicsWorld::RayCast(Vec2 from, Vec2 to, QueryFilter filter) const {
    if (!IsFinite(from) || !IsFinite(to)) return std::nullopt;
    b2Vec2 a{ToBox(from.x), ToBox(from.y)}, b{ToBox(to.x), ToBox(to.y)};
    // Box2D asserts on a ray of no length. The limit applies to the squared length, so rays
    // shorter than about 0.00035 in Box2D units find nothing.
    if ((b - a).LengthSquared() <= std::numeric_limits<float>::epsilon()) return std::nullopt;

    struct Closest final : b2RayCastCallback {
        const PhysicsWorld* world;
        QueryFilter filter;
        std::optional<RayHit> hit;
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
            // Returning -1 tells Box2D to ignore this fixture and carry on with the ray at its
            // present length.
            if (!world->Passes(fixture, filter)) return -1;
            hit = RayHit{BodyOf(fixture), {world->FromBox(point.x), world->FromBox(point.y)}, {normal.x, normal.y},
                         fraction};
            // Fixtures come in no fixed order, so the last one stored is the nearest: after hits
            // at 0.7 and then 0.4, one at 0.6 is no longer reported.
            return fraction;  // clip: only closer hits follow
        }
    } callback;
    callback.world = this;
    callback.filter = filter;
    _world->RayCast(&callback, a, b);
    return callback.hit;
}

PhysicsBody* PhysicsWorld::OverlapPoint(Vec2 point, QueryFilter filter) const {
    if (!IsFinite(point)) return nullptr;
    b2Vec2 p{ToBox(point.x), ToBox(point.y)};

    struct Under final : b2QueryCallback {
        const PhysicsWorld* world;
        QueryFilter filter;
        b2Vec2 point;
        PhysicsBody* best = nullptr;
        // The lowest rank wins and equal ranks go to the lower id, so the answer does not depend
        // on Box2D's search order. Of a static body 1 and dynamic bodies 5 and 8, it picks 5.
        static int Rank(BodyType t) { return t == BodyType::Dynamic ? 0 : t == BodyType::Kinematic ? 1 : 2; }
        bool ReportFixture(b2Fixture* fixture) override {
            // The box query yields only candidates, so the exact shape is tested here. Edges have
            // no inside and never contain a point, so edge and chain colliders are not found.
            // Returning true continues the search.
            if (!world->Passes(fixture, filter) || !fixture->TestPoint(point)) return true;
            PhysicsBody* body = BodyOf(fixture);
            if (!best || Rank(body->_type) < Rank(best->_type) ||
                (Rank(body->_type) == Rank(best->_type) && body->_id < best->_id))
                best = body;
            return true;
        }
    } callback;
    callback.world = this;
    callback.filter = filter;
    callback.point = p;
    b2AABB box;
    // QueryAABB needs a box, so the point gets a tiny margin; TestPoint still uses the point
    // itself.
    box.lowerBound = p - b2Vec2{1e-4f, 1e-4f};
    box.upperBound = p + b2Vec2{1e-4f, 1e-4f};
    _world->QueryAABB(&callback, box);
    return callback.best;
}

}  // namespace td
