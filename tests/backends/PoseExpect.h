/*
 * Compares vectors component by component, and rotations by how closely their quaternions align.
 */
#pragma once

#include <cmath>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace wf::test {

inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected,
                       float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The same rotation whatever the quaternion's sign.
inline void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected) {
    // Scaled to unit length, equal quaternions have a dot product of 1 and negated ones -1, so abs
    // accepts both.
    EXPECT_NEAR(std::abs(glm::dot(glm::normalize(actual), glm::normalize(expected))), 1.0f, 1e-5f)
        << "actual (" << actual.w << ", " << actual.x << ", " << actual.y << ", " << actual.z
        << ")";
}

}  // namespace wf::test
