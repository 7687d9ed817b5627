#pragma once

#include <vector>

#include "catalogue/StoriesList.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

// In the story scene: takes the chosen story from the carrier when the scene starts,
// shows the character objects whose names begin the story's id, and fills the scene's
// own story card.
class SelectStoryScene : public Component {
  public:
    // Every character object of the story scene, hidden when the scene starts.
    std::vector<Ref<SceneObject>> characters;

    void SelectCharacter(const StoriesList::StoryPtr& story);

  protected:
    void OnStart() override;
};

}  // namespace wf
