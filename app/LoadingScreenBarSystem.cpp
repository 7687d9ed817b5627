/*
 * Runs the loading screen through sequences that advance over frames. The first enable sets the
 * vignette's opacity, starts the optional image sequence and begins loading the story scene;
 * loadingScreen starts the same kind of load for a scene its caller picks. Loading polls the fetch
 * service, if there is one, then follows a background load, and the percentage text is computed
 * from the bar's x scale.
 */
#include "app/LoadingScreenBarSystem.h"

#include <algorithm>
#include <cmath>

#include "app/SceneIndex.h"
#include "platform/ContentFetch.h"

namespace wf {

std::string LoadingScreenBarSystem::PercentText(float barScale) {
    // A scale of 0.456 gives "46%", while 0.004 rounds to 0 and leaves just "%".
    const long whole = std::lround(barScale * 100.0f);
    return (whole == 0 ? std::string() : std::to_string(whole)) + "%";
}

void LoadingScreenBarSystem::OnEnable() {
    // Hiding the screen and showing it again must not start a second load.
    if (startedOnce_) {
        return;
    }
    startedOnce_ = true;
    StartStep();
}

void LoadingScreenBarSystem::StartStep() {
    Engine& engine = GetEngine();
    if (SceneObject* child = Owner().FindChild("VignetteEfect")) {
        vignetteEfect = child->GetComponent<ImageWidget>();
    }
    if (vignetteEfect) {
        vignetteEfect->color.a = vignetteEfectVolue;
    } else {
        // The bar still does its work without the vignette.
        engine.GetLog().Warning("Loading screen \"" + Owner().Name() +
                                "\" has no \"VignetteEfect\" child with an image");
    }
    if (backGroundImageAndLoop) {
        StartSequence(transitionImage());
    }
    Owner().Show();
    StartSequence(Loading(kStorySceneIndex));
}

void LoadingScreenBarSystem::loadingScreen(int sceneNo) {
    Owner().Show();
    StartSequence(Loading(sceneNo));
}

Sequence LoadingScreenBarSystem::Loading(int sceneNo) {
    Engine& engine = GetEngine();
    // Files that come over the network fill the first part of the bar, reading the rest.
    float base = 0.0f;
    if (auto* fetch = engine.FindService<ContentFetch>()) {
        // A share of 0.6 puts the bar at 0.3. If the first answer is already 1, base stays 0 and
        // the background load gets the whole bar.
        for (float share = fetch->Fetch(sceneNo); share < 1.0f; share = fetch->Fetch(sceneNo)) {
            bar->SetLocalScale({std::clamp(share, 0.0f, 1.0f) * kFetchShare, 0.9f, 1.0f});
            if (loadingText) {
                loadingText->SetText(PercentText(bar->LocalScale().x));
            }
            base = kFetchShare;
            co_await NextFrame();
        }
    }
    async = engine.LoadSceneInBackground(sceneNo);
    async->SetAllowActivation(false);
    while (!async->IsDone() && !async->Abandoned()) {
        const float progress = async->Progress();
        bar->SetLocalScale({base + (1.0f - base) * progress, 0.9f, 1.0f});
        if (loadingText) {
            loadingText->SetText(PercentText(bar->LocalScale().x));
        }
        if (progress == SceneLoad::kHeldProgress) {
            bar->SetLocalScale({1.0f, 0.9f, 1.0f});
            // Activation was turned off right after the load began, so this is what lets the new
            // scene in.
            async->SetAllowActivation(true);
        }
        co_await NextFrame();
    }
}

Sequence LoadingScreenBarSystem::transitionImage() {
    size_t counter = 0;
    while (counter < backgroundImages.size()) {
        // The wait comes first: with LoopTime 1 and three images, they appear after about 1, 2 and
        // 3 seconds, and the last one stays.
        co_await WaitSeconds(LoopTime);
        for (const auto& image : backgroundImages) {
            if (image) {
                image->Hide();
            }
        }
        if (backgroundImages[counter]) {
            backgroundImages[counter]->Show();
        }
        counter += 1;
    }
}

}  // namespace wf
