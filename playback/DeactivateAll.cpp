/*
 * Clears the story screen by walking three groups of slots, then the subtitle box. The group
 * methods return pointers to the fields themselves, so they are valid only while the component
 * lives.
 */
#include "playback/DeactivateAll.h"

#include "platform/TextLabel.h"

namespace wf {

std::array<Ref<SceneObject>*, DeactivateAll::kSlots> DeactivateAll::Elements() {
    return {&element0, &element1, &element2, &element3, &element4,
            &element5, &element6, &element7, &element8};
}

std::array<Ref<SceneObject>*, DeactivateAll::kSlots> DeactivateAll::Stops() {
    return {&stop0, &stop1, &stop2, &stop3, &stop4, &stop5, &stop6, &stop7, &stop8};
}

std::array<Ref<SceneObject>*, DeactivateAll::kSlots> DeactivateAll::Talks() {
    return {&talk0, &talk1, &talk2, &talk3, &talk4, &talk5, &talk6, &talk7, &talk8};
}

void DeactivateAll::Deactivate() {
    // The order is elements, stops, talks; the box comes last, so an unset slot leaves the
    // subtitles untouched.
    for (const auto& group : {Elements(), Stops(), Talks()}) {
        for (Ref<SceneObject>* slot : group) {
            (*slot)->Hide();
        }
    }
    SceneObject& box = *subs;
    box.RequireComponent<TextLabel>().SetText("");
    box.Hide();
}

}  // namespace wf
