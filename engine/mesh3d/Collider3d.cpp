/*
 * Casts rays against spheres, boxes and triangle meshes, and keeps the registry of colliders to
 * cast against. Collider3d::RayCast takes the ray into local space, asks the shape's
 * IntersectLocal for a ray parameter and turns that into a world point and distance. RayCast3d
 * keeps the nearest hit of a list, and Physics3d::RayCast hands it the registered ones. Collider
 * and registry hold raw pointers to each other, so _registry and _colliders must change together,
 * and each destructor undoes the link on the other side.
 */
#include "engine/mesh3d/Collider3d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Errors.h"

namespace td {

Collider3d& Collider3d::operator=(const Collider3d& o) {
    // Keeps its own registration: assigning shape data does not move it between scenes.
    transform = o.transform;
    enabled = o.enabled;
    userData = o.userData;
    tag = o.tag;
    return *this;
}

Collider3d::~Collider3d() {
    // Without this the registry would keep a pointer to a destroyed collider.
    if (_registry) _registry->Remove(*this);
}

std::optional<RayHit3d> Collider3d::RayCast(const Ray3d& ray, float maxDistance) const {
    float speed = ray.direction.Length();
    if (speed < 1e-12f) return std::nullopt;
    Vec3 origin = ray.origin, direction = ray.direction;
    if (transform) {
        // Into local space, where the shapes are simple; the ray parameter is the same in both spaces.
        auto inverse = transform->WorldMatrix().TryInverse();
        if (!inverse) return std::nullopt;
        origin = inverse->TransformPoint(origin);
        direction = inverse->TransformDirection(direction);
    }
    auto t = IntersectLocal(origin, direction);
    // t counts lengths of the direction, so direction (0, 0, -2) with t = 3 is 6 world units away.
    // This holds only while the local direction is left unnormalized.
    if (!t || *t * speed > maxDistance) return std::nullopt;
    return RayHit3d{this, ray.At(*t), *t * speed};
}

std::optional<float> SphereCollider3d::IntersectLocal(Vec3 origin, Vec3 direction) const {
    Vec3 oc = origin - center;
    float a = Dot(direction, direction);
    float b = Dot(oc, direction);
    float c = Dot(oc, oc) - radius * radius;
    // Solves a*t*t + 2*b*t + c = 0; with b halved the usual factors 4 and 2 cancel. From 5 units
    // away towards a sphere of radius 1, a = 1, b = -5, c = 24, so the discriminant is 1 and t0 =
    // 4.
    float discriminant = b * b - a * c;
    if (discriminant < 0) return std::nullopt;
    float root = std::sqrt(discriminant);
    float t0 = (-b - root) / a, t1 = (-b + root) / a;
    if (t0 >= 0) return t0;
    if (t1 >= 0) return t1;
    return std::nullopt;
}

std::optional<float> BoxCollider3d::IntersectLocal(Vec3 origin, Vec3 direction) const {
    float o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
    float lo[3] = {center.x - size.x / 2, center.y - size.y / 2, center.z - size.z / 2};
    float hi[3] = {center.x + size.x / 2, center.y + size.y / 2, center.z + size.z / 2};
    float tMin = -RayCastNoLimit, tMax = RayCastNoLimit;
    for (int axis = 0; axis < 3; ++axis) {
        // Parallel to this pair of faces: there is nothing to divide by, and the ray misses unless
        // it starts between them.
        if (std::abs(d[axis]) < 1e-12f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return std::nullopt;
            continue;
        }
        float t1 = (lo[axis] - o[axis]) / d[axis], t2 = (hi[axis] - o[axis]) / d[axis];
        // The ray is inside the box where its intervals between all three pairs of faces overlap.
        // From z = 3 along -z, a unit box at the origin gives t1 = 3.5 and t2 = 2.5, so min and
        // max put entry before exit.
        tMin = std::max(tMin, std::min(t1, t2));
        tMax = std::min(tMax, std::max(t1, t2));
    }
    if (tMax < tMin || tMax < 0) return std::nullopt;
    // A negative entry means the ray starts inside, so the exit is the hit.
    return tMin >= 0 ? tMin : tMax;
}

std::optional<float> MeshCollider3d::IntersectLocal(Vec3 origin, Vec3 direction) const {
    if (!mesh) return std::nullopt;
    const auto& v = mesh->vertices;
    const auto& ix = mesh->indices;
    std::optional<float> best;
    for (size_t i = 0; i + 2 < ix.size(); i += 3) {
        if (ix[i] < 0 || ix[i + 1] < 0 || ix[i + 2] < 0) continue;
        size_t a = static_cast<size_t>(ix[i]), b = static_cast<size_t>(ix[i + 1]), c = static_cast<size_t>(ix[i + 2]);
        // Triangles that point outside the vertex list are skipped, not read.
        if (a >= v.size() || b >= v.size() || c >= v.size()) continue;
        // Möller-Trumbore.
        Vec3 e1 = v[b].position - v[a].position, e2 = v[c].position - v[a].position;
        Vec3 p = Cross(direction, e2);
        float det = Dot(e1, p);
        // Near zero when the ray runs parallel to the triangle or the triangle has no area.
        // Testing the absolute value keeps both facings.
        if (std::abs(det) < 1e-12f) continue;
        float inv = 1 / det;
        Vec3 s = origin - v[a].position;
        // u and w weigh the second and third corner; the point is inside when neither is negative
        // and their sum is at most 1.
        float u = Dot(s, p) * inv;
        if (u < 0 || u > 1) continue;
        Vec3 q = Cross(s, e1);
        float w = Dot(direction, q) * inv;
        if (w < 0 || u + w > 1) continue;
        float t = Dot(e2, q) * inv;
        if (t >= 0 && (!best || t < *best)) best = t;
    }
    return best;
}

std::optional<RayHit3d> RayCast3d(const Ray3d& ray, std::span<const Collider3d* const> colliders, float maxDistance) {
    std::optional<RayHit3d> best;
    for (const Collider3d* c : colliders) {
        if (!c || !c->enabled) continue;
        // The best distance so far becomes the limit, and on a tie the earlier collider stays.
        auto hit = c->RayCast(ray, best ? best->distance : maxDistance);
        if (hit && (!best || hit->distance < best->distance)) best = hit;
    }
    return best;
}

std::optional<RayHit3d> RayCast3d(const Ray3d& ray, std::initializer_list<const Collider3d*> colliders,
                                  float maxDistance) {
    return RayCast3d(ray, std::span<const Collider3d* const>(colliders.begin(), colliders.size()), maxDistance);
}

Physics3d::~Physics3d() {
    // Colliders may outlive the registry; their destructors must not call back into it.
    for (Collider3d* c : _colliders) c->_registry = nullptr;
}

void Physics3d::Add(Collider3d& collider) {
    // A second Add does nothing, so a collider is listed once and Remove's single erase is enough.
    if (collider._registry == this) return;
    TD_ASSERT(collider._registry == nullptr, "the collider is in another Physics3d; remove it there first");
    collider._registry = this;
    _colliders.push_back(&collider);
}

void Physics3d::Remove(Collider3d& collider) {
    // This check also ensures that find succeeds below; erasing end() would be undefined.
    if (collider._registry != this) return;
    collider._registry = nullptr;
    _colliders.erase(std::find(_colliders.begin(), _colliders.end(), &collider));
}

std::optional<RayHit3d> Physics3d::RayCast(const Ray3d& ray, float maxDistance) const {
    return RayCast3d(ray, std::span<const Collider3d* const>(_colliders.data(), _colliders.size()), maxDistance);
}

}  // namespace td
