#pragma once

// What the interface pass draws in a frame, built on the CPU by InterfaceListBuilder from
// the frame's layout: quads (panels, images, controls) and texts, in the order they are
// drawn (later over earlier), each with its box and the clip it is drawn within. Only what
// may show is in it: what lies wholly outside its clip, is empty or is clear is left out.

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/UiLayout.h"
#include "render/GpuHandle.h"

namespace wf {

class SceneObject;

struct InterfaceDrawItem {
    enum class Kind : uint8_t { Quad, Text };
    // How a text sits in its box.
    enum class Align : uint8_t { TopLeft, Left, Centre, Top };

    Kind kind = Kind::Quad;
    // The element it draws; null for the open dropdown's entries.
    const SceneObject* object = nullptr;
    UiBox box;
    UiBox clip;
    glm::vec4 color{1.0f};
    // Quads
    float radius = 0.0f;
    TextureHandle texture;  // empty: the colour alone
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{1.0f};
    float angleDegrees = 0.0f;
    bool opaqueTexture = false;
    // Texts: the text is the component's own (or a constant), and holds until the engine's
    // next frame, as the layout does.
    std::string_view text;
    bool rich = false;
    float fontPixels = 0.0f;
    Align align = Align::Centre;
    float padding = 0.0f;
};

struct InterfaceDrawList {
    std::vector<InterfaceDrawItem> items;
};

}  // namespace wf
