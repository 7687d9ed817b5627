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
    void SetOpacity(float opacity) { opacity_ = opacity; }

private:
    float opacity_ = 1.0f;
};

}  // namespace wf
