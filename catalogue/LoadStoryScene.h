#pragma once

#include "catalogue/StoriesList.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

// A story card's open control: shows the loading screen and hands the card's story to
// the carrier, which takes it into the story scene.
class LoadStoryScene : public Component {
  public:
    StoriesList::StoryPtr story;
    Ref<SceneObject> loadingScene;

    // Handler of the open control.
    void Load();
};

}  // namespace wf
