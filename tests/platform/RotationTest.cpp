#include <gtest/gtest.h>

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
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f);
    }
    ExpectNear(QuatToEuler(EulerToQuat({30, 270, 0})), {30, 270, 0});
}

TEST(Rotation, RotateLocalMultipliesOnTheRight) {
    auto o = SceneObject::Make("o");
    o->SetLocalEuler({0, 90, 0});
    o->RotateLocal({0, 0, 90});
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
    ExpectNear(child.WorldPosition(), {3, 2, 3});
    child.SetWorldPosition({0, 0, 0});
    ExpectNear(child.WorldPosition(), {0, 0, 0});
    ExpectNear(parent->WorldToLocal(parent->LocalToWorld({1, 2, 3})), {1, 2, 3});
}

}  // namespace
}  // namespace wf
