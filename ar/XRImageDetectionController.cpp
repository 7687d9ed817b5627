/*
 * Collects the scene's pictures by name for the AR engine, then each frame reports the detected
 * targets in a status text and to the callback stored under each target's name. OnStart fills
 * images_, which OnUpdate hands over again when xr takes a new engine. Callbacks live in a map of
 * their own, so they can be registered before or after OnStart.
 */
#include "ar/XRImageDetectionController.h"

#include "ar/XRSession.h"
#include "platform/Engine.h"

namespace wf {

void XRImageDetectionController::OnStart() {
    xr = &XRSession::Find(GetEngine());
    if (detectionTextures.empty()) {
        return;
    }
    std::map<std::string, XRDetectionImage> images;
    // The whole set is built before the engine gets it: a missing picture or a repeated name
    // throws first, so a partial set is not handed over.
    for (size_t i = 0; i < detectionTextures.size(); ++i) {
        const auto& texture = detectionTextures[i];
        if (!texture.tex) {
            throw PlatformError("Detection texture " + std::to_string(i) + " on \"" +
                                Owner().Path() + "\" has no picture; no images are searched for");
        }
        if (images.count(texture.tex->name) != 0) {
            throw PlatformError("Two detection textures on \"" + Owner().Path() +
                                "\" are named \"" + texture.tex->name +
                                "\"; no images are searched for");
        }
        images.emplace(texture.tex->name, XRDetectionImage::FromDetectionTexture(texture));
    }
    images_ = images;
    xr->SetDetectionImages(std::move(images));
}

void XRImageDetectionController::SetCallbackOnTarget(const std::string& targetName,
                                                     const OnImageTargetDetected& callback) {
    // emplace leaves an existing entry alone, so the first callback stays in force.
    if (!targetToCallback_.emplace(targetName, callback).second) {
        GetEngine().GetLog().Error("A callback is already registered for the image target \"" +
                                   targetName + "\"");
    }
}

void XRImageDetectionController::OnUpdate() {
    if (xr.Refresh(GetEngine()) && !images_.empty()) {
        xr->SetDetectionImages(images_);  // a new engine knows no pictures yet
    }
    if (xr == nullptr) {
        return;
    }
    const std::vector<XRDetectedImageTarget> targets = xr->GetDetectedTargets();
    if (TextLabel* label = statusText.Get()) {
        std::string text = "Image Detection found " + std::to_string(targets.size()) + " of " +
                           std::to_string(detectionTextures.size()) + "\n";
        for (const auto& target : targets) {
            text += target.name + "\n";
        }
        label->SetText(std::move(text));
    }
    // The tracking state is not looked at, so a callback runs every frame its target is in the
    // engine's list, even as NOT_TRACKING.
    for (const auto& target : targets) {
        if (const auto it = targetToCallback_.find(target.name); it != targetToCallback_.end()) {
            it->second.Invoke(GetEngine().GetLog(), target);
        }
    }
}

}  // namespace wf
