#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

// Keeps the character's subtitle box off the faces of the characters on screen. The box
// sits low, above the bottom bar, and moves up under the header while a shown character's
// head would be behind it there (projected through the main camera); it comes back down
// once the head is clear of the low place by a margin, so it does not flicker at the edge.
// Positions are reference pixels of the interface (UiRect), the box spans the width; they
// are matched with the picture in the unit the interface's last layout had (the CSS pixel
// in a browser), so the box is found where it is drawn.
class SubtitlePlacement : public Component {
  public:
    Ref<SceneObject> box;         // carries the UiRect that is moved
    Ref<SceneObject> characters;  // their parent: each shown child with a "Head"
    float side = 24.0f;
    float height = 116.0f;
    float lowBottom = 272.0f;  // from the screen's bottom
    float highTop = 176.0f;    // from the screen's top
    float margin = 24.0f;

    bool IsHigh() const { return high_; }

  protected:
    void OnUpdate() override;

  private:
    void Apply();

    bool high_ = false;
    bool applied_ = false;
};

}  // namespace wf
