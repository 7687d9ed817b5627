#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/UiRect.h"

namespace wf {

// Second places for a phone held in landscape. Where the layout's unit is the CSS pixel and
// the screen's safe area is wider than tall, and at least `minWidth` reference pixels wide,
// each element takes its landscape anchors and CSS offsets; else it has its own again. A
// portrait phone stacks a scene's header above its content, which leaves a landscape
// screen's short height mostly to the header: these places set the two side by side.
// It looks once a frame at the interface as the last layout found it, so the frame after a
// turn (which is drawn too) shows the new places.
class LandscapePlaces : public Component {
  public:
    struct Place {
        Ref<UiRect> rect;
        glm::vec2 anchorMin{0.0f};
        glm::vec2 anchorMax{0.0f};
        UiRect::Offsets offsets;
    };
    std::vector<Place> places;
    float minWidth = 0.0f;

    bool Turned() const { return turned_; }

  protected:
    void OnUpdate() override;

  private:
    struct Portrait {
        glm::vec2 anchorMin{0.0f};
        glm::vec2 anchorMax{0.0f};
        std::optional<UiRect::Offsets> offsets;
    };
    void Turn(bool landscape);

    std::vector<Portrait> portrait_;
    bool turned_ = false;
};

}  // namespace wf
