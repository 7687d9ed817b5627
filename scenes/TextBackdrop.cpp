/*
 * Recomputes only the fill's alpha on each update, so its colour stays as set; an object lacking
 * the label or the rect is left alone.
 */
#include "scenes/TextBackdrop.h"

#include "platform/SceneObject.h"
#include "platform/TextLabel.h"
#include "platform/UiRect.h"

namespace wf {

void TextBackdrop::OnUpdate() {
    const auto* label = Owner().GetComponent<TextLabel>();
    auto* rect = Owner().GetComponent<UiRect>();
    if (label == nullptr || rect == nullptr) {
        return;
    }
    rect->background.a = label->text.empty() ? 0.0f : opacity * label->Opacity();
}

}  // namespace wf
