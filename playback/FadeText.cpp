#include "playback/FadeText.h"

namespace wf {

void FadeText::OnStart() {
    fadeObject->SetOpacity(0.0f);
    StartSequence(FadeSequence());
}

Sequence FadeText::FadeSequence() {
    co_await WaitSeconds(timeToStart);
    // The fade-in runs on while the sequence waits, so a short wait cuts it off.
    fadeObject->CrossFadeOpacity(1.0f, static_cast<float>(timeToFadeIn));
    co_await WaitSeconds(timeToWait);
    fadeObject->CrossFadeOpacity(0.0f, static_cast<float>(timeToFadeOut));
}

}  // namespace wf
