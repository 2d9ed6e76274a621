#pragma once
// 3D maths for the mesh layer: vector helpers, quaternions, 4x4 matrices and rays.
// Right-handed and y-up; a camera looks down its local -z.
#include <optional>

#include "engine/core/Math.h"

namespace td {

constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// Component by component.
constexpr Vec3 Multiply(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// Unit length; the zero vector stays zero so callers can test for it.
inline Vec3 Normalize(Vec3 v) {
    float length = v.Length();
    return length > 1e-12f ? v * (1 / length) : Vec3{};
}

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static Quat AxisAngle(Vec3 axis, float degrees);
    // Turns about z first, then x, then y (roll, pitch, yaw), in degrees.
    static Quat Euler(Vec3 degrees);
    // The rotation whose local -z points along forward, with local +y as close to up as it can be.
    static Quat LookRotation(Vec3 forward, Vec3 up = {0, 1, 0});
    static Quat Slerp(Quat a, Quat b, float t);

    // o first, then this.
    Quat operator*(const Quat& o) const;
    Vec3 Rotate(Vec3 v) const;
    Quat Conjugate() const { return {-x, -y, -z, w}; }
    Quat Normalized() const;
};

// Column-major, for column vectors: p' = M p, and (A * B) p = A (B p).
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& At(int row, int column) { return m[column * 4 + row]; }
    float At(int row, int column) const { return m[column * 4 + row]; }

    static Mat4 Identity() { return {}; }
    static Mat4 Translate(Vec3 t);
    static Mat4 Scale(Vec3 s);
    static Mat4 RotateX(float degrees);
    static Mat4 RotateY(float degrees);
    static Mat4 RotateZ(float degrees);
    static Mat4 Rotate(const Quat& q);
    // Scale, then rotate, then translate.
    static Mat4 TRS(Vec3 translation, const Quat& rotation, Vec3 scale);
    // Clip space with z from -1 (near) to 1 (far); the field of view is vertical, in degrees.
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    // The view matrix of an eye at `eye` looking at `target`.
    static Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up = {0, 1, 0});

    Mat4 operator*(const Mat4& o) const;
    Vec4 operator*(Vec4 v) const;
    // w = 1, divided through when the matrix is projective.
    Vec3 TransformPoint(Vec3 p) const;
    // w = 0: the translation does not apply.
    Vec3 TransformDirection(Vec3 d) const;
    Mat4 Transposed() const;
    float Determinant() const;
    // nullopt when singular (a scale of zero while a bubble pops, say).
    std::optional<Mat4> TryInverse() const;
    bool NearlyEquals(const Mat4& o, float epsilon = 1e-4f) const;
};

struct Ray3d {
    Vec3 origin;
    Vec3 direction{0, 0, -1};  // unit length when made by a camera
    Vec3 At(float t) const { return origin + direction * t; }
};

}  // namespace td
