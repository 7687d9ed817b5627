// The scene a photo left in the frame, and whether the next frame may keep it.

#include "render/PhotoPass.h"

namespace wf {

void PhotoPass::Keep(const Scene& scene) {
    valid_ = true;
    kept_ = scene;
    shown_ = scene.shown != nullptr ? *scene.shown : std::vector<const SceneObject*>();
    kept_.shown = nullptr;
}

bool PhotoPass::TakeIfSame(const Scene& scene) {
    const Scene& k = kept_;
    const bool same = valid_ && k.engine == scene.engine && k.frame == scene.frame &&
                      k.size == scene.size && k.bare == scene.bare &&
                      k.transparentBackdrop == scene.transparentBackdrop &&
                      k.cameraFeed == scene.cameraFeed && k.camera == scene.camera &&
                      scene.shown != nullptr && shown_ == *scene.shown;
    valid_ = false;
    return same;
}

}  // namespace wf
