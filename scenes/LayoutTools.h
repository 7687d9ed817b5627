#pragma once

#include "platform/SceneObject.h"
#include "platform/UiRect.h"

namespace wf::layout {

using Align = UiRect::TextAlign;

// Runs `fn` on the object at `path` under `parent`, when the scene's parts built it:
// a layout places what is there and skips what a part left out.
template <typename Fn>
void At(SceneObject& parent, const char* path, Fn&& fn) {
    if (SceneObject* o = parent.FindPath(path)) {
        fn(*o);
    }
}

// Gives a rectangle its text size and alignment.
inline UiRect& Text(UiRect& rect, float size, Align align) {
    rect.fontSize = size;
    rect.textAlign = align;
    return rect;
}

}  // namespace wf::layout
