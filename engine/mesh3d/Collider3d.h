#pragma once
// Shapes that touches are ray cast against, and a registry of them. Each collider carries the
// game's own pointer or tag so a hit leads back to its bubble.
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/mesh3d/Mesh.h"
#include "engine/mesh3d/Transform3d.h"

namespace td {

class Collider3d;
class Physics3d;

struct RayHit3d {
    const Collider3d* collider = nullptr;
    Vec3 point;
    float distance = 0;  // world units from the ray's origin
};

inline constexpr float RayCastNoLimit = std::numeric_limits<float>::infinity();

class Collider3d {
public:
    // Not owned; none = the collider sits in world space. A bubble's collider uses the bubble's transform.
    const Transform3d* transform = nullptr;
    bool enabled = true;
    void* userData = nullptr;  // the game's own object
    int tag = 0;

    Collider3d() = default;
    // A copy starts unregistered: it is a new collider.
    Collider3d(const Collider3d& o) : transform(o.transform), enabled(o.enabled), userData(o.userData), tag(o.tag) {}
    Collider3d& operator=(const Collider3d& o);
    virtual ~Collider3d();

    // The nearest hit at or in front of the ray's origin within maxDistance; a ray that starts
    // inside hits where it leaves. Ignores `enabled` (the registry checks it).
    std::optional<RayHit3d> RayCast(const Ray3d& ray, float maxDistance = RayCastNoLimit) const;

protected:
    // The ray in local space (direction not unit length); returns the ray parameter of the hit, >= 0.
    virtual std::optional<float> IntersectLocal(Vec3 origin, Vec3 direction) const = 0;

private:
    friend class Physics3d;
    Physics3d* _registry = nullptr;
};

class SphereCollider3d final : public Collider3d {
public:
    Vec3 center;
    float radius = 0.5f;

protected:
    std::optional<float> IntersectLocal(Vec3 origin, Vec3 direction) const override;
};

// Oriented by its transform.
class BoxCollider3d final : public Collider3d {
public:
    Vec3 center;
    Vec3 size{1, 1, 1};

protected:
    std::optional<float> IntersectLocal(Vec3 origin, Vec3 direction) const override;
};

// The mesh as made, without its blend shape; both sides of each triangle are hit.
class MeshCollider3d final : public Collider3d {
public:
    std::shared_ptr<const Mesh> mesh;

protected:
    std::optional<float> IntersectLocal(Vec3 origin, Vec3 direction) const override;
};

// The nearest hit among the enabled colliders, or nullopt.
std::optional<RayHit3d> RayCast3d(const Ray3d& ray, std::span<const Collider3d* const> colliders,
                                  float maxDistance = RayCastNoLimit);
std::optional<RayHit3d> RayCast3d(const Ray3d& ray, std::initializer_list<const Collider3d*> colliders,
                                  float maxDistance = RayCastNoLimit);

// The colliders of one scene; a collider leaves it by itself when destroyed.
class Physics3d {
public:
    Physics3d() = default;
    Physics3d(const Physics3d&) = delete;
    Physics3d& operator=(const Physics3d&) = delete;
    ~Physics3d();

    void Add(Collider3d& collider);
    void Remove(Collider3d& collider);
    bool Contains(const Collider3d& collider) const { return collider._registry == this; }
    const std::vector<Collider3d*>& Colliders() const { return _colliders; }
    // The nearest hit among the enabled colliders.
    std::optional<RayHit3d> RayCast(const Ray3d& ray, float maxDistance = RayCastNoLimit) const;

private:
    std::vector<Collider3d*> _colliders;
};

}  // namespace td
