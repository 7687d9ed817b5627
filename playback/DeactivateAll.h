#pragma once

#include <array>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

// Hides the story scene's character controls (nine slots of an element, a stop control
// and a talk control) and empties and hides the subtitle box, in one call. An unset slot
// stops the call where it is met.
class DeactivateAll : public Component {
  public:
    Ref<SceneObject> element0;
    Ref<SceneObject> element1;
    Ref<SceneObject> element2;
    Ref<SceneObject> element3;
    Ref<SceneObject> element4;
    Ref<SceneObject> element5;
    Ref<SceneObject> element6;
    Ref<SceneObject> element7;
    Ref<SceneObject> element8;
    Ref<SceneObject> stop0;
    Ref<SceneObject> stop1;
    Ref<SceneObject> stop2;
    Ref<SceneObject> stop3;
    Ref<SceneObject> stop4;
    Ref<SceneObject> stop5;
    Ref<SceneObject> stop6;
    Ref<SceneObject> stop7;
    Ref<SceneObject> stop8;
    Ref<SceneObject> talk0;
    Ref<SceneObject> talk1;
    Ref<SceneObject> talk2;
    Ref<SceneObject> talk3;
    Ref<SceneObject> talk4;
    Ref<SceneObject> talk5;
    Ref<SceneObject> talk6;
    Ref<SceneObject> talk7;
    Ref<SceneObject> talk8;
    Ref<SceneObject> subs;  // carries the subtitle label

    static constexpr size_t kSlots = 9;

    void Deactivate();

    // The slots' fields in index order.
    std::array<Ref<SceneObject>*, kSlots> Elements();
    std::array<Ref<SceneObject>*, kSlots> Stops();
    std::array<Ref<SceneObject>*, kSlots> Talks();
};

}  // namespace wf
