/*
 * Turns common placements into anchors and offsets, all through Place, which reuses the object's
 * rect or adds one and leaves its other fields alone.
 */
#include "platform/UiRect.h"

#include "platform/SceneObject.h"

namespace wf {

UiRect& UiRect::Place(SceneObject& object, glm::vec2 aMin, glm::vec2 aMax, glm::vec2 oMin,
                      glm::vec2 oMax) {
    UiRect* rect = object.GetComponent<UiRect>();
    if (rect == nullptr) {
        rect = &object.AddComponent<UiRect>();
    }
    rect->anchorMin = aMin;
    rect->anchorMax = aMax;
    rect->offsetMin = oMin;
    rect->offsetMax = oMax;
    rect->cssOffsets.reset();  // a new place holds for every unit until it is given one
    return *rect;
}

UiRect& UiRect::Fill(SceneObject& object, float margin) {
    // The far corner's offset is negative because positive offsets move it right and up, out of
    // the parent.
    return Place(object, {0, 0}, {1, 1}, {margin, margin}, {-margin, -margin});
}

UiRect& UiRect::TopLeft(SceneObject& object, glm::vec2 fromTopLeft, glm::vec2 size) {
    // Heights grow upwards, so distances down are negated: 20 down with height 50 spans y offsets
    // -70 to -20.
    return Place(object, {0, 1}, {0, 1}, {fromTopLeft.x, -fromTopLeft.y - size.y},
                 {fromTopLeft.x + size.x, -fromTopLeft.y});
}

UiRect& UiRect::Row(SceneObject& object, float top, float height, float side) {
    return Place(object, {0, 1}, {1, 1}, {side, -top - height}, {-side, -top});
}

UiRect& UiRect::Stacked(SceneObject& object, float height, float side) {
    // Same as Row with a top of 0.
    return Place(object, {0, 1}, {1, 1}, {side, -height}, {-side, 0});
}

}  // namespace wf
