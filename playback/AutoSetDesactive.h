#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/ImageWidget.h"
#include "platform/Ref.h"

namespace wf {

// Loads a scene in the background from when the component starts and fills a bar with the
// load's progress: full at 0.9, where the engine's loads stand while they activate. The
// engine switches to the scene as soon as it is read.
class AutoSetDesactive : public Component {
  public:
    int32_t sceneIndex = 0;
    Ref<ImageWidget> progressBar;

  protected:
    void OnStart() override;

  private:
    Sequence LoadWithProgress();
};

}  // namespace wf
