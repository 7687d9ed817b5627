#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/ImageWidget.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Sequence.h"
#include "platform/TextLabel.h"

namespace wf {

// The loading screen: a progress bar, an optional percentage text, a vignette image (the
// child "VignetteEfect") and optional background images shown one after another. When it
// is shown for the first time it loads the story scene in the background, holds the new
// scene back until the load reaches its hold point, then fills the bar and lets it in.
class LoadingScreenBarSystem : public Component {
  public:
    Ref<SceneObject> bar;
    Ref<TextLabel> loadingText;
    bool backGroundImageAndLoop = false;
    float LoopTime = 1.0f;
    std::vector<Ref<SceneObject>> backgroundImages;
    float vignetteEfectVolue = 1.0f;
    std::shared_ptr<SceneLoad> async;
    Ref<ImageWidget> vignetteEfect;

    // Shows the loading screen and begins a background load of `sceneNo`.
    void loadingScreen(int sceneNo);

    // The percentage text for a bar scale: rounded to a whole number, no decimals, empty
    // for zero, followed by "%".
    static std::string PercentText(float barScale);

    // The share of the bar that fetching the scene's files takes, where a host fetches them.
    static constexpr float kFetchShare = 0.5f;

  protected:
    // The start step runs when the screen is first shown rather than a frame later, so the
    // background load has begun before a control's load in the same frame completes it.
    void OnEnable() override;

  private:
    void StartStep();
    Sequence Loading(int sceneNo);
    Sequence transitionImage();

    bool startedOnce_ = false;
};

}  // namespace wf
