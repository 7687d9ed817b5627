#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/Component.h"
#include "platform/Model.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "scenes/CharacterFile.h"

namespace wf {

// The story characters, drawn from their models or, without one, as simple figures made
// of spheres and cubes, and the component that keeps them standing where the story object
// stands.
//
// Put on the object holding the characters: every frame it gives that object the world
// position and turn (about the vertical) of `anchor`, so placing, dragging, bringing or
// turning the story object moves the characters with it. Without an anchor it looks for
// the object named `anchorName` when it starts.
class CharacterFigures : public Component {
  public:
    Ref<SceneObject> anchor;
    std::string anchorName = "Story Object";

    // Gives `character` the figure its character file describes, facing -z (toward a
    // camera behind the anchor): "Body", "Head" (with "Eye L" and "Eye R") and "Mouth" — the
    // mouth is an empty object whose vertical scale opens the visible "Lips" inside it, as
    // lip-sync drives it. Every part is on the "Ignore Rays" layer with its collider off, so
    // the figure never blocks taps meant for the ground or the story object.
    static void Build(SceneObject& character, const CharacterFile::Figure& figure);
    // With a model, `character` shows the model instead (an AnimatedModel with its parts,
    // out of the way of rays as the figure is); without one, the figure above.
    static void Build(SceneObject& character, const CharacterFile::Figure& figure,
                      const ModelPtr& model);
    // The story's object model: "Story Model" under `root`, standing with the story object
    // as the characters do, its "Model" beside where they stand so that neither hides the
    // other. Returns the "Story Model" object.
    static SceneObject& AddStoryModel(SceneObject& root, const ModelPtr& model);
    // How far to the characters' side the story model stands.
    static constexpr float kStoryModelOffset = 0.5f;

  protected:
    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace wf
