#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace wf {

// Fades an interface element in and out once, from when the component starts: invisible
// at once, after `timeToStart` seconds a cross-fade to full opacity over `timeToFadeIn`,
// and `timeToWait` seconds after that fade began a cross-fade back to invisible over
// `timeToFadeOut`. Durations are whole seconds of game time. FadeImage and FadeText are
// this on an image and on a text.
template <typename Element>
class FadeWidget : public Component {
  public:
    Ref<Element> fadeObject;
    int32_t timeToFadeIn = 0;
    int32_t timeToFadeOut = 0;
    int32_t timeToStart = 0;
    int32_t timeToWait = 0;

  protected:
    void OnStart() override {
        fadeObject->SetOpacity(0.0f);
        StartSequence(FadeSequence());
    }

  private:
    Sequence FadeSequence() {
        co_await WaitSeconds(timeToStart);
        // The fade-in runs on while the sequence waits, so a short wait cuts it off.
        fadeObject->CrossFadeOpacity(1.0f, static_cast<float>(timeToFadeIn));
        co_await WaitSeconds(timeToWait);
        fadeObject->CrossFadeOpacity(0.0f, static_cast<float>(timeToFadeOut));
    }
};

}  // namespace wf
