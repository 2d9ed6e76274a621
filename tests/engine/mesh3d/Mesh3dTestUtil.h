/*
 * Compares vectors by the length of their difference and reports both values on failure. The 2D
 * overload has a looser default because it mostly compares pixels, not world units. A NaN
 * component makes the comparison false and so counts as a failure.
 */
#pragma once
// Comparisons shared by the mesh layer's tests.
#include <gtest/gtest.h>

#include "engine/mesh3d/Math3d.h"

namespace td::test {

inline ::testing::AssertionResult Near(Vec3 a, Vec3 b, float epsilon = 1e-4f) {
    if ((a - b).Length() <= epsilon) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not near (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

inline ::testing::AssertionResult Near(Vec2 a, Vec2 b, float epsilon = 1e-2f) {
    if ((a - b).Length() <= epsilon) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not near (" << b.x << ", " << b.y
                                         << ")";
}

}  // namespace td::test
