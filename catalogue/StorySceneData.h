#pragma once

#include "catalogue/StoriesList.h"
#include "platform/Component.h"

namespace wf {

// The carrier of the chosen story: it keeps its object alive across the change to the
// story scene, where SelectStoryScene reads the story. There is one live carrier: a start
// scene loaded again makes a new one, which ends any carrier kept from an earlier visit.
class StorySceneData : public Component {
  public:
    StoriesList::StoryPtr story;

    // Stores the story, keeps the carrier across the scene change and loads the story
    // scene.
    void Load(StoriesList::StoryPtr chosen);

  protected:
    void OnEnable() override;
};

}  // namespace wf
