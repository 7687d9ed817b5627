#pragma once

#include <string>
#include <vector>

#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "playback/CharactersManager.h"

namespace wf {

// The story scene's play/stop controls, one slot per character of the story. A slot's
// talk control and stop control share one place and the fitting one shows: the stop
// control while its character talks. One character talks at a time: starting one stops
// the one talking before. A narration that ends by itself (its clip played out and its
// sentences shown) is stopped with its stop control's steps, so the controls, the talking
// animation and the subtitle box follow it.
class NarrationControls : public Component {
  public:
    struct Slot {
        std::string character;
        Ref<SceneObject> element;  // the slot's backdrop
        Ref<Button> talk;
        Ref<Button> stop;
    };

    Ref<CharactersManager> manager;
    std::vector<Slot> slots;

    // Handlers of the slots' controls (bound by the scene after the manager's steps).
    void StopOthers(const std::string& character);
    void Talking(const std::string& character);
    void Stopped(const std::string& character);
    // "Hide controls" hides every slot (DeactivateAll); "Show controls" brings them back,
    // each with the control that fits.
    void HideAll();
    void ShowAll();

    // The character talking, or empty text.
    const std::string& TalkingCharacter() const { return talking_; }

  protected:
    void OnUpdate() override;

  private:
    void Refresh(const Slot& slot);

    std::string talking_;
    bool hidden_ = false;
};

}  // namespace wf
