/*
 * Swaps the listed rectangles between their own values and a second set as the safe area changes
 * shape. OnUpdate decides which set fits and calls Turn only when that differs from `turned_`,
 * because a repeated turn to landscape would save the landscape values as the portrait ones.
 */
#include "scenes/LandscapePlaces.h"

#include "platform/Engine.h"

namespace wf {

void LandscapePlaces::OnUpdate() {
    const UiScreen& screen = GetEngine().Interface();
    bool landscape = false;
    if (screen.cssUnit && screen.scale > 0.0f) {
        // Brings the area to the unit of `minWidth`: 1688 by 780 at scale 2 is 844 by 390.
        const glm::vec2 safe = (screen.safeMax - screen.safeMin) / screen.scale;
        landscape = safe.x > safe.y && safe.x >= minWidth;
    }
    if (landscape != turned_) {
        Turn(landscape);
    }
}

void LandscapePlaces::Turn(bool landscape) {
    if (landscape) {
        // What each element had is kept, for the turn back.
        portrait_.assign(places.size(), {});
        for (size_t i = 0; i < places.size(); ++i) {
            if (UiRect* rect = places[i].rect.Get()) {
                portrait_[i] = {rect->anchorMin, rect->anchorMax, rect->cssOffsets};
                rect->anchorMin = places[i].anchorMin;
                rect->anchorMax = places[i].anchorMax;
                rect->cssOffsets = places[i].offsets;
            }
        }
    } else {
        // Entries pair by index; places added since the turn have nothing saved and are left
        // alone.
        for (size_t i = 0; i < places.size() && i < portrait_.size(); ++i) {
            if (UiRect* rect = places[i].rect.Get()) {
                rect->anchorMin = portrait_[i].anchorMin;
                rect->anchorMax = portrait_[i].anchorMax;
                rect->cssOffsets = portrait_[i].offsets;
            }
        }
    }
    turned_ = landscape;
    MarkChanged();
}

}  // namespace wf
