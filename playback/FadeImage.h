#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/ImageWidget.h"
#include "platform/Ref.h"

namespace wf {

// Fades an image in and out once, from when the component starts: invisible at once, after
// `timeToStart` seconds a cross-fade to full opacity over `timeToFadeIn`, and
// `timeToWait` seconds after that fade began a cross-fade back to invisible over
// `timeToFadeOut`. Durations are whole seconds of game time.
class FadeImage : public Component {
  public:
    Ref<ImageWidget> fadeObject;
    int32_t timeToFadeIn = 0;
    int32_t timeToFadeOut = 0;
    int32_t timeToStart = 0;
    int32_t timeToWait = 0;

  protected:
    void OnStart() override;

  private:
    Sequence FadeSequence();
};

}  // namespace wf
