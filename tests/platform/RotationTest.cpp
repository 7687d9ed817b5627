/*
 * Pins down the conventions of the rotation helpers and the scene object transforms. Forward is
 * +z, angles are in degrees, positive pitch looks down, and yaw 90 turns forward to +x. The first
 * tests check single directions and the order of turns, the later ones how parent and child
 * transforms combine and invert. Quaternions are compared by the size of their dot product,
 * because q and -q are the same rotation.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_access.hpp>

#include "platform/Rotation.h"
#include "platform/SceneObject.h"

namespace wf {
namespace {

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(Rotation, SunlightExamplesShineWhereTheyShould) {
    // Pitch 30, yaw 270: toward the west (-x) and down.
    const float a = glm::radians(30.0f);
    ExpectNear(Forward(EulerToQuat({30, 270, 0})), {-std::cos(a), -std::sin(a), 0});
    // Yaw 180 at pitch 10: along the negative forward axis.
    const float b = glm::radians(10.0f);
    ExpectNear(Forward(EulerToQuat({10, 180, 0})), {0, -std::sin(b), -std::cos(b)});
}

TEST(Rotation, AxesAndOrder) {
    ExpectNear(Forward(EulerToQuat({0, 90, 0})), {1, 0, 0});
    ExpectNear(Forward(EulerToQuat({90, 0, 0})), {0, -1, 0});
    ExpectNear(Up(EulerToQuat({0, 0, 90})), {-1, 0, 0});
    // Roll first, then pitch, then yaw: the right axis after roll 90 and yaw 90.
    ExpectNear(Right(EulerToQuat({0, 90, 90})), {0, 1, 0});
}

TEST(Rotation, EulerRoundTrips) {
    const glm::vec3 cases[] = {{30, 270, 0}, {-45, 10, 20}, {0, 0, 0}, {10, 359, 359}, {89, 45, 0}};
    for (const auto& e : cases) {
        const glm::quat q = EulerToQuat(e);
        const glm::quat back = EulerToQuat(QuatToEuler(q));
        // Compares rotations and not angles, since different angles can describe one rotation,
        // such as -45 and 315.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f);
    }
    ExpectNear(QuatToEuler(EulerToQuat({30, 270, 0})), {30, 270, 0});
}

TEST(Rotation, RotateLocalMultipliesOnTheRight) {
    auto o = SceneObject::Make("o");
    o->SetLocalEuler({0, 90, 0});
    o->RotateLocal({0, 0, 90});
    // Multiplying on the right makes the new turn act about the object's own axes. The product
    // does not commute, so the swapped order would fail.
    const glm::quat expected = EulerToQuat({0, 90, 0}) * EulerToQuat({0, 0, 90});
    EXPECT_NEAR(std::abs(glm::dot(o->LocalRotation(), expected)), 1.0f, 1e-5f);
}

TEST(Transform, WorldAndLocalAgree) {
    auto parent = SceneObject::Make("p");
    parent->SetLocalPosition({1, 2, 3});
    parent->SetLocalEuler({0, 90, 0});
    parent->SetLocalScale({2, 2, 2});
    auto& child = parent->AddChild("c");
    child.SetLocalPosition({0, 0, 1});
    // The parent applies scale, turn, then position: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0),
    // then (3, 2, 3).
    ExpectNear(child.WorldPosition(), {3, 2, 3});
    // The parent is moved, turned and scaled, so the setter has to undo all three to find the
    // local position.
    child.SetWorldPosition({0, 0, 0});
    ExpectNear(child.WorldPosition(), {0, 0, 0});
    ExpectNear(parent->WorldToLocal(parent->LocalToWorld({1, 2, 3})), {1, 2, 3});
}

// Three levels with turns about every axis and unequal scales: the world-to-local matrix
// undoes the world matrix, and is an affine matrix.
TEST(Transform, WorldToLocalMatrixUndoesTheWorldMatrix) {
    auto root = SceneObject::Make("root");
    root->SetLocalPosition({1, -2, 3});
    root->SetLocalEuler({10, 20, 30});
    root->SetLocalScale({2, 0.5f, 1.5f});
    auto& middle = root->AddChild("middle");
    middle.SetLocalPosition({-0.5f, 4, 0.25f});
    middle.SetLocalEuler({-35, 170, 5});
    middle.SetLocalScale({0.75f, 3, 1});
    auto& leaf = middle.AddChild("leaf");
    leaf.SetLocalPosition({2, 0, -1});
    leaf.SetLocalEuler({60, -80, 45});
    leaf.SetLocalScale({1, 1, 0.2f});
    for (const SceneObject* o : {root.get(), &middle, &leaf}) {
        const glm::mat4 product = o->WorldToLocalMatrix() * o->WorldMatrix();
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                EXPECT_NEAR(product[c][r], c == r ? 1.0f : 0.0f, 1e-5f)
                    << o->Name() << ", column " << c << ", row " << r;
            }
        }
        // Compared exactly, unlike the product above: rounding must not creep into the bottom row.
        EXPECT_EQ(glm::row(o->WorldToLocalMatrix(), 3), glm::vec4(0, 0, 0, 1)) << o->Name();
    }
}

}  // namespace
}  // namespace wf
