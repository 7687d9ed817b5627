#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "backends/ModelReader.h"
#include "backends/SilentAudioOutput.h"
#include "platform/AnimatedModel.h"
#include "platform/AnimationClip.h"
#include "platform/AudioSource.h"
#include "platform/LipSync.h"
#include "platform/Skin.h"
#include "platform/Skinning.h"
#include "tests/support/GlbBuilder.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using Channel = AnimationClip::Channel;
using Interpolation = AnimationClip::Interpolation;

std::vector<float> SampleAt(const Channel& channel, float time) {
    std::vector<float> out(channel.width);
    AnimationClip::Sample(channel, time, out);
    return out;
}

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " [" << i << "]";
    }
}

TEST(AnimationClipTest, SamplesLinearStepAndCubicSplineKeys) {
    Channel linear{0, AnimationClip::Path::Translation, Interpolation::Linear, {0, 2},
                   {0, 0, 0, 2, 4, 6}, 3};
    Channel step = linear;
    step.interpolation = Interpolation::Step;
    // One number per key: in-tangent, value, out-tangent. Leaving 0 rising at 2 per second
    // and arriving at 1 flat, halfway between keys a second apart is 0.75; two seconds
    // apart, the tangents count twice, and it is 1.
    Channel cubic{0, AnimationClip::Path::Weights, Interpolation::CubicSpline, {0, 1},
                  {0, 0, 2, 0, 1, 0}, 1};
    Channel slowCubic = cubic;
    slowCubic.times = {0, 2};
    const struct {
        const char* what;
        const Channel& channel;
        float time;
        std::vector<float> want;
    } cases[] = {
        {"linear halfway", linear, 1.0f, {1, 2, 3}},
        {"linear a quarter", linear, 0.5f, {0.5f, 1, 1.5f}},
        {"before the first key", linear, -1.0f, {0, 0, 0}},
        {"after the last key", linear, 3.0f, {2, 4, 6}},
        {"step holds the key before", step, 1.9f, {0, 0, 0}},
        {"step at the next key", step, 2.0f, {2, 4, 6}},
        {"cubic halfway", cubic, 0.5f, {0.75f}},
        {"cubic at its keys", cubic, 1.0f, {1.0f}},
        {"cubic tangents scaled by the key spacing", slowCubic, 1.0f, {1.0f}},
    };
    for (const auto& c : cases) {
        ExpectNear(SampleAt(c.channel, c.time), c.want, c.what);
    }
}

TEST(AnimationClipTest, RotationsTurnTheShorterWayAndClipsLoop) {
    const glm::quat quarter = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    for (const float sign : {1.0f, -1.0f}) {
        // -q is the same turn as q; halfway is 45 degrees either way, never 135.
        const glm::quat end = quarter * sign;
        Channel turn{0, AnimationClip::Path::Rotation, Interpolation::Linear, {0, 1},
                     {0, 0, 0, 1, end.x, end.y, end.z, end.w}, 4};
        const auto q = SampleAt(turn, 0.5f);
        const glm::vec3 turned = glm::quat(q[3], q[0], q[1], q[2]) * glm::vec3(1, 0, 0);
        EXPECT_NEAR(glm::distance(turned, glm::vec3(std::sqrt(0.5f), 0, -std::sqrt(0.5f))),
                    0.0f, 1e-5f)
            << sign;
    }
    AnimationClip clip;
    clip.duration = 2.0f;
    EXPECT_FLOAT_EQ(clip.Wrap(5.0f), 1.0f);
    EXPECT_FLOAT_EQ(clip.Wrap(-0.5f), 1.5f);
    EXPECT_FLOAT_EQ(AnimationClip{}.Wrap(3.0f), 0.0f);
}

TEST(SkinningTest, JointMatricesAndBentVerticesMatchTheHandWorkedValues) {
    // Two joints: one at the origin, one 1 m up and raised to 3 m; the mesh's node 5 m
    // along x, which the joint matrices take back out.
    Skin skin;
    skin.joints = {0, 1};
    skin.inverseBindMatrices = {glm::mat4(1.0f),
                                glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 0))};
    const glm::mat4 meshWorld = glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0));
    const std::vector<glm::mat4> world = {meshWorld,
                                          glm::translate(meshWorld, glm::vec3(0, 3, 0))};
    std::vector<glm::mat4> joints;
    skin.JointMatrices(world, meshWorld, joints);
    ASSERT_EQ(joints.size(), 2u);
    EXPECT_EQ(joints[0], glm::mat4(1.0f));
    EXPECT_EQ(joints[1], glm::translate(glm::mat4(1.0f), glm::vec3(0, 2, 0)));

    Mesh mesh;
    mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 2}});
    mesh.SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 1, 0}});
    mesh.SetSkinWeights({{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {7, 0, 0, 0}},
                        {{1, 0, 0, 0}, {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}});
    mesh.SetMorphTargets({{"Lift", {{0, 0, 0}, {0, 0.5f, 0}, {0, 0, 0}, {0, 0, 0}}, {}}});
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    Skinning::Apply(mesh, joints, std::vector<float>{1.0f}, positions, normals);
    EXPECT_EQ(positions[0], glm::vec3(0, 0, 0));
    // The morph target first (1.5 m up), then the joint (2 m more).
    EXPECT_EQ(positions[1], glm::vec3(0, 3.5f, 0));
    EXPECT_EQ(positions[2], glm::vec3(1, 2, 0));  // halfway between staying and rising 2 m
    EXPECT_EQ(positions[3], glm::vec3(2, 2, 2));  // a joint the skin lacks holds nothing
    EXPECT_EQ(normals[1], glm::vec3(0, 0, -1));

    // A joint that stretches x twice: normals bend the other way, so they stay at right
    // angles to the stretched surface.
    const glm::mat4 stretch = glm::scale(glm::mat4(1.0f), glm::vec3(2, 1, 1));
    Mesh slope;
    slope.SetVertices({{0, 0, 0}});
    slope.SetNormals({glm::normalize(glm::vec3(1, 1, 0))});
    slope.SetSkinWeights({{0, 0, 0, 0}}, {{1, 0, 0, 0}});
    Skinning::Apply(slope, std::vector<glm::mat4>{stretch}, {}, positions, normals);
    EXPECT_NEAR(glm::distance(normals[0], glm::normalize(glm::vec3(0.5f, 1, 0))), 0.0f, 1e-6f);
}

class AnimatedModelTest : public test::SceneFixture {
  protected:
    AnimatedModelTest() { engine().GetServices().audio = &output; }
    ~AnimatedModelTest() override { engine_.reset(); }

    // The upper edge's height (vertex 3) as the CPU bends the character now.
    float UpperEdge(const AnimatedModel& animated) {
        std::vector<glm::vec3> positions;
        std::vector<glm::vec3> normals;
        Skinning::Apply(*model->meshes[0].primitives[0].mesh, animated.JointMatrices(0),
                        animated.MorphWeights(0), positions, normals);
        return positions[3].y;
    }

    ModelPtr model = ModelReader::Read(test::GlbBuilder::Character().Build(), "C.glb");
    SilentAudioOutput output;
};

TEST_F(AnimatedModelTest, TheAnimatorsStatePicksTheClipWhichCrossFadesIn) {
    SceneObject& character = MakeObject("LIS");
    auto& animator = character.AddComponent<Animator>();
    animator.AddTransition("", "isTalking", "isTalking");
    animator.AddTransition("", "stopTalking", "stopTalking");
    AnimatedModel& animated = AnimatedModel::Build(character, model);
    animated.animator = animator;
    // The parts hold the model's mesh as read, for a renderer to bend.
    ASSERT_EQ(animated.parts.size(), 1u);
    EXPECT_TRUE(animated.BentByRenderer());
    EXPECT_EQ(animated.parts[0].holder->mesh, model->meshes[0].primitives[0].mesh);
    EXPECT_EQ(animated.PartOf(*animated.parts[0].holder), &animated.parts[0]);
    animated.bendOnCpu = true;
    StepFrames(3);
    EXPECT_EQ(animated.CurrentClip(), "Idle");
    EXPECT_FLOAT_EQ(UpperEdge(animated), 1.0f);

    // Talking lifts the head 1 m a second; a quarter of the way into the fade, Idle still
    // holds three quarters of it.
    animator.SetTrigger("isTalking");
    StepSeconds(1.0 / 15.0);  // two frames: the first picks the clip, the second moves
    EXPECT_EQ(animated.CurrentClip(), "Talking");
    const float t = 2.0f / 30.0f;
    const float fade = t / AnimatedModel::kCrossFadeSeconds;
    EXPECT_NEAR(animated.FadeProgress(), fade, 1e-5f);
    EXPECT_NEAR(UpperEdge(animated), 1.0f + fade * t, 1e-5f);
    // Past the fade, Talking alone.
    StepSeconds(28.0 / 30.0);
    EXPECT_FLOAT_EQ(animated.FadeProgress(), 1.0f);
    EXPECT_NEAR(UpperEdge(animated), 2.0f, 1e-4f);

    // Bent on the CPU, the parts hold the same bent vertices in meshes of their own, in
    // the model's space.
    EXPECT_NE(animated.parts[0].holder->mesh, model->meshes[0].primitives[0].mesh);
    EXPECT_NEAR(animated.parts[0].holder->mesh->Vertices()[3].y, UpperEdge(animated), 1e-5f);

    animator.SetTrigger("stopTalking");
    StepSeconds(0.5);
    EXPECT_EQ(animated.CurrentClip(), "Idle");
    EXPECT_NEAR(UpperEdge(animated), 1.0f, 1e-5f);
}

TEST_F(AnimatedModelTest, AClipTheModelLacksLeavesItAtRestWithOneWarning) {
    SceneObject& object = MakeObject("Tower");
    AnimatedModel& animated = AnimatedModel::Build(object, model);
    StepFrames(1);
    animated.Play("Dance");
    animated.Play("Idle");
    animated.Play("Dance");
    StepSeconds(1.0);
    EXPECT_FLOAT_EQ(UpperEdge(animated), 1.0f);
    size_t warnings = 0;
    for (const auto& entry : log().Entries()) {
        warnings += entry.message == "The model on \"Tower\" has no clip \"Dance\"" ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1u);
}

TEST_F(AnimatedModelTest, LipSyncOpensTheMouthTargetWithTheSound) {
    SceneObject& narrator = MakeObject("Narrator");
    SceneObject& character = MakeObject("POR");
    AnimatedModel& animated = AnimatedModel::Build(character, model);
    auto& lipSync = character.AddComponent<LipSync>();
    lipSync.sourceObject = narrator;
    lipSync.model = animated;
    auto& source = narrator.AddComponent<AudioSource>();
    // A second at 0.5, then a second of silence: 0.5 RMS times the gain opens it fully.
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = 1000;
    clip->channels = 1;
    clip->samples.assign(1000, 0.5f);
    clip->samples.resize(2000, 0.0f);
    source.clip = clip;
    source.Play();
    StepSeconds(0.5);
    ASSERT_EQ(animated.MorphWeights(0).size(), 1u);
    EXPECT_FLOAT_EQ(animated.MorphWeights(0)[0], 1.0f);
    EXPECT_NEAR(UpperEdge(animated), 1.2f, 1e-5f);
    StepSeconds(1.0);
    EXPECT_FLOAT_EQ(animated.MorphWeights(0)[0], 0.0f);
    EXPECT_NEAR(UpperEdge(animated), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace wf
