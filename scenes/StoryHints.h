#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "scenes/UiText.h"

namespace wf {

class TextChange;
class XRSurfaceController;
class PlaceObject;

// The story scene's hint line follows what the traveller has done, one step at a time:
// point the camera at the ground until the ground is found, tap to place the story until
// something is placed, tap ▶ until a narration starts; then the line goes. A step that is
// done never comes back, and a later step's event moves past the earlier ones (a tap
// before the ground is found still counts as placing). The scene binds GroundFound,
// Placed and NarrationStarted to the events that report them; a step whose source the
// scene does not have (no AR ground, no placement) is passed at once.
class StoryHints : public Component {
  public:
    enum class Step { Ground, Place, Listen, Done };

    Ref<TextChange> hint;  // the translator of the hint label, whose texts the step sets
    Ref<XRSurfaceController> ground;
    Ref<PlaceObject> placement;
    UiText groundText;
    UiText placeText;
    UiText listenText;
    // The language shown until the hint's translator has read the settings.
    std::string language;
    float fadeInSeconds = 0.5f;

    void GroundFound();
    void Placed() { Advance(Step::Listen); }
    void NarrationStarted() { Advance(Step::Done); }

    Step CurrentStep() const { return step_; }

  protected:
    void OnStart() override;

  private:
    void Advance(Step to);
    void Show();

    Step step_ = Step::Ground;
    bool started_ = false;
};

}  // namespace wf
