/*
 * Quaternion and 4x4 matrix maths for placing objects, aiming cameras and casting rays. Rotations
 * are built as quaternions and become matrices in Mat4::Rotate, which TRS then scales and
 * positions; Mat4::LookAt builds its basis directly. Where m is indexed without At, remember the
 * column-major layout: m[12] to m[14] are the translation. Some degenerate input has a defined
 * result: Normalized and LookRotation fall back to the identity, and TryInverse returns nullopt.
 */
#include "engine/mesh3d/Math3d.h"

#include <cmath>

namespace td {

// The axis may have any length but zero. Half the angle goes in because Rotate applies the
// quaternion twice over: 90 degrees about y gives (0, 0.707, 0, 0.707).
Quat Quat::AxisAngle(Vec3 axis, float degrees) {
    Vec3 n = Normalize(axis);
    float half = DegToRad(degrees) / 2;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(Vec3 degrees) {
    return AxisAngle({0, 1, 0}, degrees.y) * AxisAngle({1, 0, 0}, degrees.x) * AxisAngle({0, 0, 1}, degrees.z);
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    // Local +z is the axis opposite to forward, so the basis is built from back. A zero forward,
    // such as an eye placed on its target, gives the identity.
    Vec3 back = Normalize(forward * -1.0f);
    if (back == Vec3{}) return {};
    Vec3 right = Normalize(Cross(up, back));
    // Looking straight along up: any right angle to it will do.
    if (right == Vec3{}) right = Normalize(Cross(Vec3{0, 0, 1}, back));
    // Still zero when back itself lies along z; x is then at a right angle to it.
    if (right == Vec3{}) right = Normalize(Cross(Vec3{1, 0, 0}, back));
    Vec3 trueUp = Cross(back, right);
    // The basis as matrix columns, turned into a quaternion along its largest diagonal term for accuracy.
    float m00 = right.x, m01 = trueUp.x, m02 = back.x;
    float m10 = right.y, m11 = trueUp.y, m12 = back.y;
    float m20 = right.z, m21 = trueUp.z, m22 = back.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Here s is 4w, since trace + 1 equals 4w². The identity has trace 3, so s = 4 and w = 1. When
    // w is small, dividing by it would magnify rounding errors, so the other branches divide by
    // the largest of x, y and z: a half turn about y has trace -1 and m11 = 1, takes the m11
    // branch with s = 4 and gives y = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, s / 4};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1 + m00 - m11 - m22) * 2;
        q = {s / 4, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1 + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, s / 4, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1 + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, s / 4, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
    float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // The short way round.
    if (cosine < 0) {
        // A quaternion and its negation are the same rotation, so this changes the path taken but
        // not the end point.
        b = {-b.x, -b.y, -b.z, -b.w};
        cosine = -cosine;
    }
    float wa = 1 - t, wb = t;
    // For nearly equal rotations sin(angle) goes to zero, so the plain linear weights stay and
    // Normalized restores the length. The test also keeps rounding from passing acos a value above
    // 1. Both inputs should be unit length.
    if (cosine < 0.9995f) {
        float angle = std::acos(cosine);
        float s = std::sin(angle);
        wa = std::sin((1 - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::Rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    // Same result as q * v * conjugate(q) with less work, but only for a unit quaternion. For 90
    // degrees about y and v = (1, 0, 0), t is (0, 0, -1.414), t * w cancels nothing and adds (0,
    // 0, -1), and the last cross product removes the x, leaving (0, 0, -1).
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
}

Quat Quat::Normalized() const {
    float length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length < 1e-12f) return {};
    return {x / length, y / length, z / length, w / length};
}

Mat4 Mat4::Translate(Vec3 t) {
    Mat4 r;
    r.At(0, 3) = t.x;
    r.At(1, 3) = t.y;
    r.At(2, 3) = t.z;
    return r;
}

Mat4 Mat4::Scale(Vec3 s) {
    Mat4 r;
    r.At(0, 0) = s.x;
    r.At(1, 1) = s.y;
    r.At(2, 2) = s.z;
    return r;
}

Mat4 Mat4::RotateX(float degrees) { return Rotate(Quat::AxisAngle({1, 0, 0}, degrees)); }
Mat4 Mat4::RotateY(float degrees) { return Rotate(Quat::AxisAngle({0, 1, 0}, degrees)); }
Mat4 Mat4::RotateZ(float degrees) { return Rotate(Quat::AxisAngle({0, 0, 1}, degrees)); }

// Each of the first three columns is where q turns that axis. The formulas assume unit length; any
// other length would distort the result.
Mat4 Mat4::Rotate(const Quat& q) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Mat4 r;
    r.At(0, 0) = 1 - 2 * (yy + zz);
    r.At(0, 1) = 2 * (xy - wz);
    r.At(0, 2) = 2 * (xz + wy);
    r.At(1, 0) = 2 * (xy + wz);
    r.At(1, 1) = 1 - 2 * (xx + zz);
    r.At(1, 2) = 2 * (yz - wx);
    r.At(2, 0) = 2 * (xz - wy);
    r.At(2, 1) = 2 * (yz + wx);
    r.At(2, 2) = 1 - 2 * (xx + yy);
    return r;
}

Mat4 Mat4::TRS(Vec3 translation, const Quat& rotation, Vec3 scale) {
    Mat4 r = Rotate(rotation);
    // Scaling the columns equals Rotate times Scale without a full product, so the scale acts
    // along the object's own axes before it is turned.
    for (int row = 0; row < 3; ++row) {
        r.At(row, 0) *= scale.x;
        r.At(row, 1) *= scale.y;
        r.At(row, 2) *= scale.z;
    }
    r.At(0, 3) = translation.x;
    r.At(1, 3) = translation.y;
    r.At(2, 3) = translation.z;
    return r;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    float f = 1 / std::tan(DegToRad(fovYDegrees) / 2);
    Mat4 r;
    r.At(0, 0) = f / aspect;
    r.At(1, 1) = f;
    // These two terms map depth to -1..1 after the divide by w. With near 1 and far 3 they are -2
    // and -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1. The planes must differ and
    // aspect must not be zero.
    r.At(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
    r.At(2, 3) = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    // Copies -z into w, so the later divide is by the depth in front of the eye.
    r.At(3, 2) = -1;
    r.At(3, 3) = 0;
    return r;
}

// The rows are the eye's axes, so a product measures a point along each, and the last column moves
// the eye to the origin. Here up must not be parallel to the view direction, as no substitute axis
// is tried.
Mat4 Mat4::LookAt(Vec3 eye, Vec3 target, Vec3 up) {
    Vec3 f = Normalize(target - eye);
    Vec3 s = Normalize(Cross(f, up));
    Vec3 u = Cross(s, f);
    Mat4 r;
    r.At(0, 0) = s.x, r.At(0, 1) = s.y, r.At(0, 2) = s.z, r.At(0, 3) = -Dot(s, eye);
    r.At(1, 0) = u.x, r.At(1, 1) = u.y, r.At(1, 2) = u.z, r.At(1, 3) = -Dot(u, eye);
    r.At(2, 0) = -f.x, r.At(2, 1) = -f.y, r.At(2, 2) = -f.z, r.At(2, 3) = Dot(f, eye);
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.At(row, c) = At(row, 0) * o.At(0, c) + At(row, 1) * o.At(1, c) + At(row, 2) * o.At(2, c) +
                           At(row, 3) * o.At(3, c);
    return r;
}

Vec4 Mat4::operator*(Vec4 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Vec3 Mat4::TransformPoint(Vec3 p) const {
    Vec4 r = *this * Vec4{p.x, p.y, p.z, 1};
    // Affine matrices leave w at 1 and skip the divide. A w near zero has no finite point, so the
    // undivided coordinates are returned.
    if (r.w != 1 && std::abs(r.w) > 1e-12f) return {r.x / r.w, r.y / r.w, r.z / r.w};
    return {r.x, r.y, r.z};
}

Vec3 Mat4::TransformDirection(Vec3 d) const {
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

Mat4 Mat4::Transposed() const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) r.At(row, c) = At(c, row);
    return r;
}

namespace {

// The 2x2 minors of the top two and bottom two rows; both the determinant and the inverse use them.
struct Minors {
    float s[6], c[6];
};

// Both arrays list the column pairs in the order 01, 02, 03, 12, 13, 23, so s[i] and c[5 - i]
// cover complementary columns. DeterminantOf and TryInverse rely on this order.
Minors MinorsOf(const Mat4& a) {
    auto e = [&](int r, int c) { return a.At(r, c); };
    Minors m;
    m.s[0] = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
    m.s[1] = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
    m.s[2] = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
    m.s[3] = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
    m.s[4] = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
    m.s[5] = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
    m.c[5] = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
    m.c[4] = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
    m.c[3] = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
    m.c[2] = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
    m.c[1] = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
    m.c[0] = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
    return m;
}

float DeterminantOf(const Minors& m) {
    // Each top minor times the bottom minor of the other two columns, with alternating signs by
    // column pair. A scale of (2, 3, 4) leaves only s[0] * c[5] = 6 * 4 = 24.
    return m.s[0] * m.c[5] - m.s[1] * m.c[4] + m.s[2] * m.c[3] + m.s[3] * m.c[2] - m.s[4] * m.c[1] + m.s[5] * m.c[0];
}

}  // namespace

float Mat4::Determinant() const { return DeterminantOf(MinorsOf(*this)); }

std::optional<Mat4> Mat4::TryInverse() const {
    Minors mi = MinorsOf(*this);
    float det = DeterminantOf(mi);
    // Written as a negated comparison so that NaN is refused too. The limit is tiny because the
    // determinant falls with the cube of a uniform scale: 0.001 already gives 1e-9.
    if (!(std::abs(det) > 1e-24f) || !std::isfinite(det)) return std::nullopt;
    float k = 1 / det;
    const float* s = mi.s;
    const float* c = mi.c;
    auto e = [&](int r, int col) { return At(r, col); };
    Mat4 r;
    // The transposed cofactors over the determinant. Result columns 0 and 1 use the bottom minors
    // c, columns 2 and 3 the top minors s. For a scale of (2, 3, 4) this entry is 3 * 4 / 24 =
    // 0.5.
    r.At(0, 0) = (e(1, 1) * c[5] - e(1, 2) * c[4] + e(1, 3) * c[3]) * k;
    r.At(0, 1) = (-e(0, 1) * c[5] + e(0, 2) * c[4] - e(0, 3) * c[3]) * k;
    r.At(0, 2) = (e(3, 1) * s[5] - e(3, 2) * s[4] + e(3, 3) * s[3]) * k;
    r.At(0, 3) = (-e(2, 1) * s[5] + e(2, 2) * s[4] - e(2, 3) * s[3]) * k;
    r.At(1, 0) = (-e(1, 0) * c[5] + e(1, 2) * c[2] - e(1, 3) * c[1]) * k;
    r.At(1, 1) = (e(0, 0) * c[5] - e(0, 2) * c[2] + e(0, 3) * c[1]) * k;
    r.At(1, 2) = (-e(3, 0) * s[5] + e(3, 2) * s[2] - e(3, 3) * s[1]) * k;
    r.At(1, 3) = (e(2, 0) * s[5] - e(2, 2) * s[2] + e(2, 3) * s[1]) * k;
    r.At(2, 0) = (e(1, 0) * c[4] - e(1, 1) * c[2] + e(1, 3) * c[0]) * k;
    r.At(2, 1) = (-e(0, 0) * c[4] + e(0, 1) * c[2] - e(0, 3) * c[0]) * k;
    r.At(2, 2) = (e(3, 0) * s[4] - e(3, 1) * s[2] + e(3, 3) * s[0]) * k;
    r.At(2, 3) = (-e(2, 0) * s[4] + e(2, 1) * s[2] - e(2, 3) * s[0]) * k;
    r.At(3, 0) = (-e(1, 0) * c[3] + e(1, 1) * c[1] - e(1, 2) * c[0]) * k;
    r.At(3, 1) = (e(0, 0) * c[3] - e(0, 1) * c[1] + e(0, 2) * c[0]) * k;
    r.At(3, 2) = (-e(3, 0) * s[3] + e(3, 1) * s[1] - e(3, 2) * s[0]) * k;
    r.At(3, 3) = (e(2, 0) * s[3] - e(2, 1) * s[1] + e(2, 2) * s[0]) * k;
    return r;
}

// The tolerance is absolute, so a large translation gets no more slack than a rotation term.
bool Mat4::NearlyEquals(const Mat4& o, float epsilon) const {
    for (int i = 0; i < 16; ++i)
        if (std::abs(m[i] - o.m[i]) > epsilon) return false;
    return true;
}

}  // namespace td
