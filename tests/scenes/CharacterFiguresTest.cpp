/*
 * Builds character figures from a fixed description and checks that their parts can be drawn and
 * take no rays, that a scale set on the mouth reaches the lips below it, and that the group
 * follows the story object. The first two tests call CharacterFigures::Build directly and step no
 * frame. The third adds CharacterFigures as a component, so a frame has to pass after each move
 * before the group's position is read.
 */
#include "scenes/CharacterFigures.h"

#include "platform/Collider.h"
#include "platform/Layers.h"
#include "platform/LipSync.h"
#include "platform/MeshHolder.h"
#include "platform/MeshRenderer.h"
#include "platform/Physics.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {
namespace {

class CharacterFiguresTest : public SceneFixture {};

// Walks the whole subtree, so nested parts such as the eyes are covered too. A collider may be
// absent, but one that is present must be disabled.
void ExpectOutOfRays(SceneObject& object) {
    EXPECT_EQ(object.Layer(), Layers::kIgnoreRays) << object.Name();
    if (const auto* collider = object.GetComponent<Collider>()) {
        EXPECT_FALSE(collider->Enabled()) << object.Name();
    }
    for (const auto& child : object.Children()) {
        ExpectOutOfRays(*child);
    }
}

const CharacterFile::Figure kFigure{{0.95f, 0.75f, 0.20f}, {0.98f, 0.84f, 0.56f}, 0.9f};

TEST_F(CharacterFiguresTest, FigureIsVisibleColouredAndOutOfTheWayOfRays) {
    SceneObject& character = MakeObject("LIS");
    CharacterFigures::Build(character, kFigure);
    for (const char* part : {"Body", "Head", "Head/Eye L", "Head/Eye R", "Mouth/Lips"}) {
        SceneObject* object = character.FindPath(part);
        ASSERT_NE(object, nullptr) << part;
        EXPECT_NE(object->GetComponent<MeshHolder>(), nullptr) << part;
        ASSERT_NE(object->GetComponent<MeshRenderer>(), nullptr) << part;
        EXPECT_EQ(object->GetComponent<MeshRenderer>()->material->GetShader().Name(), "Lit");
    }
    EXPECT_EQ(glm::vec3(character.FindChild("Body")->GetComponent<MeshRenderer>()->material->color),
              kFigure.body);
    EXPECT_EQ(glm::vec3(character.FindChild("Head")->GetComponent<MeshRenderer>()->material->color),
              kFigure.head);
    for (const auto& child : character.Children()) {
        ExpectOutOfRays(*child);
    }
    // A ray straight through the figure meets nothing.
    const auto hit =
        Physics::Raycast(engine(), {{0.0f, 0.5f, -2.0f}, {0.0f, 0.0f, 1.0f}}, 10.0f, Layers::kAll);
    // The ray starts two units before the origin at height 0.5, below the figure's 0.9, and runs
    // ten units along z, so it crosses the place where the figure stands.
    EXPECT_FALSE(hit.has_value());
}

TEST_F(CharacterFiguresTest, LipSyncOpensTheVisibleMouth) {
    SceneObject& character = MakeObject("POR");
    CharacterFigures::Build(character, kFigure);
    SceneObject& mouth = *character.FindChild("Mouth");
    auto& lipSync = character.AddComponent<LipSync>();
    lipSync.mouth = mouth;
    SceneObject& lips = *mouth.FindChild("Lips");
    // Column 1 of the world matrix is the y axis, so its length is the lips' vertical scale with
    // the parents' scales included.
    const float closed = glm::length(glm::vec3(lips.WorldMatrix()[1]));
    mouth.SetLocalScale({1.0f, lipSync.openScale, 1.0f});
    // Dividing by the closed length cancels the lips' own scale. With a closedScale of 0.2 and an
    // openScale of 1.0 the ratio would be 5, which holds only if Build leaves the mouth at
    // closedScale.
    EXPECT_NEAR(glm::length(glm::vec3(lips.WorldMatrix()[1])) / closed,
                lipSync.openScale / lipSync.closedScale, 1e-3f);
}

TEST_F(CharacterFiguresTest, CharactersStandAndTurnWithTheStoryObject) {
    SceneObject& story = MakeObject("Story Object");
    story.SetWorldPosition({0.0f, -1.2f, 1.5f});
    SceneObject& characters = MakeObject("Characters");
    characters.AddComponent<CharacterFigures>();
    StepFrames(1);
    EXPECT_EQ(characters.WorldPosition(), glm::vec3(0.0f, -1.2f, 1.5f));
    story.SetWorldPosition({1.0f, -1.0f, 2.0f});
    story.SetWorldEuler({0.0f, 90.0f, 0.0f});
    StepFrames(1);
    EXPECT_EQ(characters.WorldPosition(), glm::vec3(1.0f, -1.0f, 2.0f));
    EXPECT_NEAR(characters.WorldEuler().y, 90.0f, 1e-3f);
    story.Destroy();
    StepFrames(2);  // a vanished anchor leaves the characters where they were
    EXPECT_EQ(characters.WorldPosition(), glm::vec3(1.0f, -1.0f, 2.0f));
}

}  // namespace
}  // namespace wf::test
