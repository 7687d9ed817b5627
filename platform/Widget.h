#pragma once

#include <glm/glm.hpp>

#include "platform/Component.h"

namespace wf {

// Base of the interface elements: a colour and a rendered opacity, a multiplier from 0
// (invisible) to 1 (as designed) applied on top of the colour.
class Widget : public Component {
  public:
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};

    float Opacity() const { return opacity_; }
    // Sets the opacity at once; a cross-fade that is running ends here.
    void SetOpacity(float opacity) {
        MarkChanged(opacity != opacity_ || fading_);
        opacity_ = opacity;
        fading_ = false;
    }

    // Cross-fades the opacity from its current value to `target` over `seconds` of game
    // time (0 or less, or on a device set to reduce motion: at once). Fading widgets are
    // advanced by one frame system of the engine (after the sequences), so widgets that
    // don't fade cost nothing per frame. Needs the widget to be in a live scene.
    void CrossFadeOpacity(float target, float seconds);
    bool IsFading() const { return fading_; }
    // The opacity a running fade ends at (the current opacity when none runs).
    float FadeTarget() const { return fading_ ? fadeTo_ : opacity_; }

  private:
    friend class OpacityFades;

    float opacity_ = 1.0f;
    // The running cross-fade.
    bool fading_ = false;
    bool fadeListed_ = false;  // in the engine's list of fading widgets
    float fadeFrom_ = 1.0f;
    float fadeTo_ = 1.0f;
    double fadeStart_ = 0.0;
    double fadeSeconds_ = 0.0;
};

}  // namespace wf
