/*
 * Keeps one step that only moves forward and rewrites the hint line to match it. Events that
 * arrive before OnStart move the step without drawing. OnStart then passes the steps that need no
 * waiting and draws once; after that each advance redraws at once.
 */
#include "scenes/StoryHints.h"

#include <algorithm>

#include "app/TextChange.h"
#include "ar/PlaceObject.h"
#include "ar/XRSurfaceController.h"
#include "platform/SceneObject.h"
#include "platform/TextLabel.h"

namespace wf {

void StoryHints::OnStart() {
    started_ = true;
    // What happened before the first frame (or has no source in this scene) counts now.
    Step reached = step_;
    if (!ground || ground->SurfaceReady()) {
        reached = std::max(reached, Step::Place);
    }
    // With neither ground nor placement, reached goes from Ground to Place above and to Listen
    // here, so the line opens with listenText.
    if (placement ? placement->PlacedCount() > 0 : reached >= Step::Place) {
        reached = std::max(reached, Step::Listen);
    }
    step_ = reached;
    Show();
}

void StoryHints::GroundFound() {
    Advance(placement ? Step::Place : Step::Listen);
}

void StoryHints::Advance(Step to) {
    // An equal step returns too, so placing a second object does not restart the fade.
    if (to <= step_) {
        return;
    }
    step_ = to;
    if (started_) {
        Show();
    }
}

void StoryHints::Show() {
    if (!hint) {
        return;
    }
    SceneObject& object = hint->Owner();
    if (step_ == Step::Done) {
        object.Hide();
        return;
    }
    const UiText& text = step_ == Step::Ground  ? groundText
                         : step_ == Step::Place ? placeText
                                                : listenText;
    TextChange& change = *hint;
    change.textEnglish = text.texts[0];
    change.textPortuguese = text.texts[1];
    change.textSpanish = text.texts[2];
    change.textFrench = text.texts[3];
    change.textItalian = text.texts[4];
    const std::string& shown =
        change.CurrentLanguage().empty() ? language : change.CurrentLanguage();
    TextLabel& label = *change.textToTranslate;
    label.SetText(text.In(shown));
    // Starting from transparent makes each new text fade in.
    label.SetOpacity(0.0f);
    label.CrossFadeOpacity(1.0f, fadeInSeconds);
}

}  // namespace wf
