#pragma once

// The frame's backdrop, behind the scene: the camera's picture cut to the screen's
// proportions, or a plain gradient without one. Plan decides what to draw on the CPU;
// Draw draws it through the quad painter.

#include <memory>

#include <glm/glm.hpp>

#include "render/GpuHandle.h"

namespace wf {

class QuadPainter;
class TextureStore;
struct Picture;

class BackdropPass {
  public:
    struct Plan {
        TextureHandle camera;  // empty: the gradient
        glm::vec2 uvMin{0.0f};
        glm::vec2 uvMax{1.0f};
        bool opaque = false;  // drawn without blending (a camera picture, whatever its format)
    };

    // What the backdrop of a frame of `size` shows with the camera's `picture` (or none).
    static Plan PlanFor(const std::shared_ptr<const Picture>& picture, glm::ivec2 size,
                        TextureStore& textures);
    static void Draw(const Plan& plan, glm::ivec2 size, QuadPainter& painter,
                     TextureStore& textures);
};

}  // namespace wf
