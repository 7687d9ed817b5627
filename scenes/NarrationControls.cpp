/*
 * Keeps each slot's talk and stop controls in step with one shared name, talking_, which is empty
 * while nobody talks. StopOthers presses the stop control of the character talking before, Talking
 * and Stopped change the name and refresh the slots, and OnUpdate ends a narration that has run
 * out through the same Stopped call. While hidden_ is set, Refresh does nothing, so a change of
 * name then shows only after ShowAll.
 */
#include "scenes/NarrationControls.h"

#include "platform/AudioSource.h"
#include "platform/Engine.h"

namespace wf {

void NarrationControls::StopOthers(const std::string& character) {
    if (talking_.empty() || talking_ == character) {
        return;
    }
    for (const Slot& slot : slots) {
        if (slot.character == talking_ && slot.stop) {
            slot.stop->onPress.Invoke(GetEngine().GetLog());
        }
    }
}

void NarrationControls::Talking(const std::string& character) {
    talking_ = character;
    for (const Slot& slot : slots) {
        Refresh(slot);
    }
}

void NarrationControls::Stopped(const std::string& character) {
    if (talking_ == character) {
        talking_.clear();
    }
    for (const Slot& slot : slots) {
        Refresh(slot);
    }
}

void NarrationControls::HideAll() {
    hidden_ = true;
    for (const Slot& slot : slots) {
        for (SceneObject* o : {slot.element.Get(), slot.talk ? &slot.talk->Owner() : nullptr,
                               slot.stop ? &slot.stop->Owner() : nullptr}) {
            if (o != nullptr) {
                o->Hide();
            }
        }
    }
}

void NarrationControls::ShowAll() {
    // Cleared before the loop, because Refresh returns early while it is set.
    hidden_ = false;
    for (const Slot& slot : slots) {
        if (slot.element) {
            slot.element->Show();
        }
        Refresh(slot);
    }
}

void NarrationControls::Refresh(const Slot& slot) {
    if (hidden_) {
        return;
    }
    const bool talking = slot.character == talking_;
    if (slot.talk) {
        slot.talk->Owner().SetShown(!talking);
    }
    if (slot.stop) {
        slot.stop->Owner().SetShown(talking);
    }
}

void NarrationControls::OnUpdate() {
    if (talking_.empty() || !manager) {
        return;
    }
    const AudioSource* source = nullptr;
    for (const Characters& entry : manager->characters) {
        if (entry.name == talking_) {
            source = entry.source.Get();
            break;
        }
    }
    // Without a source, the running sentence sequences alone keep the narration open; with one,
    // both must have finished.
    if ((source != nullptr && source->IsPlaying()) || manager->RunningSentenceSequences() > 0) {
        return;
    }
    // The stop control's steps, each on its own; the narration's source is only stopped
    // when there is one (a character without a clip in the chosen language had none).
    Engine& engine = GetEngine();
    // A copy, because Stopped takes its argument by reference and clears talking_.
    const std::string character = talking_;
    CharactersManager& m = *manager;
    m.SetCharacter(character);
    if (source != nullptr) {
        engine.Guard([&] { m.Stop(); });
    }
    engine.Guard([&] { m.StopTalk(); });
    engine.Guard([&] { m.StopSubs(); });
    Stopped(character);
}

}  // namespace wf
