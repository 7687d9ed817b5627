#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "platform/Engine.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using test::SceneFixture;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// An arm under a body that is moved, turned and scaled, so that the world setters go
// through the parent's transform.
class TransformChecksTest : public SceneFixture {
  protected:
    TransformChecksTest() {
        body_ = &MakeObject("Body");
        body_->SetLocalPosition({1.0f, 2.0f, 3.0f});
        body_->SetLocalEuler({0.0f, 90.0f, 0.0f});
        body_->SetLocalScale({2.0f, 2.0f, 2.0f});
        arm_ = &body_->AddChild("Arm");
        arm_->SetLocalPosition({0.5f, 0.0f, 0.0f});
        arm_->SetLocalEuler({10.0f, 20.0f, 30.0f});
        arm_->SetLocalScale({1.0f, 3.0f, 1.0f});
    }

    struct Transform {
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
        bool operator==(const Transform&) const = default;
    };
    Transform Of(const SceneObject& o) const {
        return {o.LocalPosition(), o.LocalRotation(), o.LocalScale()};
    }

    SceneObject* body_ = nullptr;
    SceneObject* arm_ = nullptr;
};

struct Setter {
    const char* name;
    std::function<void(SceneObject&, float bad)> set;
    const char* what;  // as the refusal names it
};

const Setter kSetters[] = {
    {"SetLocalPosition",
     [](SceneObject& o, float b) {
         o.SetLocalPosition({1.0f, b, 2.0f});
     },
     "local position"},
    {"SetWorldPosition",
     [](SceneObject& o, float b) {
         o.SetWorldPosition({b, 0.0f, 0.0f});
     },
     "world position"},
    {"SetLocalRotation",
     [](SceneObject& o, float b) {
         o.SetLocalRotation({1.0f, 0.0f, b, 0.0f});
     },
     "local rotation"},
    {"SetWorldRotation",
     [](SceneObject& o, float b) {
         o.SetWorldRotation({b, 0.0f, 0.0f, 0.0f});
     },
     "world rotation"},
    {"SetLocalScale",
     [](SceneObject& o, float b) {
         o.SetLocalScale({1.0f, 1.0f, b});
     },
     "local scale"},
    {"SetLocalEuler",
     [](SceneObject& o, float b) {
         o.SetLocalEuler({0.0f, b, 0.0f});
     },
     "local Euler angles"},
    {"SetWorldEuler",
     [](SceneObject& o, float b) {
         o.SetWorldEuler({b, 0.0f, 0.0f});
     },
     "world Euler angles"},
    {"RotateLocal",
     [](SceneObject& o, float b) {
         o.RotateLocal({0.0f, 0.0f, b});
     },
     "local turn in Euler angles"},
};

// Every setter refuses NaN and either infinity in any place, names the object and what
// was set, and leaves the whole transform as it was.
TEST_F(TransformChecksTest, NonFiniteNumbersAreRefusedAtEverySetter) {
    const Transform before = Of(*arm_);
    for (const Setter& setter : kSetters) {
        for (const float bad : {kNaN, kInf, -kInf}) {
            SCOPED_TRACE(std::string(setter.name) + " with " + std::to_string(bad));
            try {
                setter.set(*arm_, bad);
                ADD_FAILURE() << "taken";
            } catch (const PlatformError& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find("\"Body/Arm\""), std::string::npos) << message;
                EXPECT_NE(message.find(std::string(" ") + setter.what + " "), std::string::npos)
                    << message;
                EXPECT_NE(message.find("finite"), std::string::npos) << message;
            }
            EXPECT_EQ(Of(*arm_), before);
        }
    }
    EXPECT_TRUE(engine().ValidateTree(true).empty());
}

// What a script or a recording sets from inside a frame fails its hook: the error line
// names the object, the frame and the other hooks go on, and the tree stays finite.
TEST_F(TransformChecksTest, ABadPositionFromAHookIsLoggedAndDropped) {
    struct Replayer : Component {
        SceneObject* target = nullptr;
        int frames = 0;
        void OnUpdate() override {
            ++frames;
            target->SetWorldPosition({kNaN, 0.0f, 0.0f});
        }
    };
    auto& replayer = MakeObject("Replay").AddComponent<Replayer>();
    replayer.target = arm_;
    const glm::vec3 before = arm_->WorldPosition();
    StepFrames(3);
    EXPECT_EQ(replayer.frames, 3);
    EXPECT_EQ(log().Count(LogLevel::Error,
                          "Cannot set the world position of \"Body/Arm\" to (nan, 0, 0): it takes "
                          "finite numbers only"),
              3u);
    EXPECT_EQ(arm_->WorldPosition(), before);
}

// Finite numbers at the edges are taken: a huge rotation is normalised without
// overflowing, one of length 0 is none, a scale of 0 hides. Under a parent scaled to 0
// no local position reaches a world one, so that is refused.
TEST_F(TransformChecksTest, FiniteEdgesAreTakenOrRefusedByWhatTheyMake) {
    arm_->SetLocalRotation({1e30f, 1e30f, 0.0f, 0.0f});
    EXPECT_NEAR(arm_->LocalRotation().w, 0.70710678f, 1e-6f);
    EXPECT_NEAR(arm_->LocalRotation().x, 0.70710678f, 1e-6f);
    arm_->SetLocalRotation({0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(arm_->LocalRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    arm_->SetLocalScale(glm::vec3(0.0f));
    EXPECT_EQ(arm_->LocalScale(), glm::vec3(0.0f));

    body_->SetLocalScale(glm::vec3(0.0f));
    const glm::vec3 before = arm_->LocalPosition();
    try {
        arm_->SetWorldPosition({1.0f, 1.0f, 1.0f});
        ADD_FAILURE() << "taken";
    } catch (const PlatformError& e) {
        EXPECT_NE(std::string(e.what()).find("its parent's transform cannot be undone"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(arm_->LocalPosition(), before);
    StepFrames(1);  // and the validating build's check of the frame passes
    EXPECT_TRUE(engine().ValidateTree(true).empty());
}

}  // namespace
}  // namespace wf
