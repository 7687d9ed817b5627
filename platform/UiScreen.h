#pragma once

#include <algorithm>

#include <glm/glm.hpp>

namespace wf {

// Where the interface lies on the screen, as the last layout of it found: screen pixels
// per reference pixel, and the part of the screen its roots are laid out in (the safe
// area where the unit is the CSS pixel). Components that match the interface against
// the camera's picture read it (a subtitle box kept off the faces). Before any layout, a
// run without a renderer, the reference screen is taken as scaled to fit the screen, as a
// layout without the CSS pixel has it.
struct UiScreen {
    static constexpr glm::vec2 kReferenceSize{720.0f, 1280.0f};

    float scale = 0.0f;  // 0 until a layout has run
    glm::vec2 safeMin{0.0f};
    glm::vec2 safeMax{0.0f};
    bool cssUnit = false;  // the layout's unit is the CSS pixel (elements take their CSS offsets)

    // This, or the reference screen fitted to `screen` (pixels) when no layout has run.
    UiScreen On(glm::vec2 screen) const {
        if (scale > 0.0f) {
            return *this;
        }
        return {std::min(screen.x / kReferenceSize.x, screen.y / kReferenceSize.y), glm::vec2(0.0f),
                screen, false};
    }
};

}  // namespace wf
