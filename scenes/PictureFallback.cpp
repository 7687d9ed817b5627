/*
 * Fills an empty picture on each update and leaves one already set alone.
 */
#include "scenes/PictureFallback.h"

#include "platform/ImageWidget.h"
#include "platform/SceneObject.h"

namespace wf {

void PictureFallback::OnUpdate() {
    if (auto* image = Owner().GetComponent<ImageWidget>(); image != nullptr && !image->picture) {
        image->picture = picture;
    }
}

}  // namespace wf
