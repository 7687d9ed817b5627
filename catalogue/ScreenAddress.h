#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "catalogue/StoriesList.h"
#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

class UiRect;

// The address of the screen the traveller is on, reported to the host's AddressBar
// whenever it changes: `base` ("" for the stories list, "story/<id>" for a story) with
// the name of the panel shown over the scene ("story/LIS03/menu"). The host goes back
// through its addresses with GoTo, which uses the controls a touch would use: a panel's
// close control, the story's back control. In the start scene GoTo also opens a story's
// address: it scrolls to that story's card and marks it, then opens the story when it is
// within reach, or shows why not (not in the catalogue, out of reach). While the first
// run's panels are up, or the position is still coming, the story waits.
class ScreenAddress : public Component {
  public:
    static constexpr const char* kStoryPrefix = "story/";
    // Longer addresses are refused: no address of the app comes near it.
    static constexpr size_t kMaxAddress = 200;

    struct Panel {
        std::string name;
        Ref<SceneObject> panel;
        Ref<Button> close;
    };

    std::string base;
    // The story scene: its base is the story of the scene's carrier.
    bool storyScene = false;
    Ref<Button> back;
    std::vector<Panel> panels;

    // Start scene: the lists whose cards an address opens, the column that scrolls them,
    // the panels that must be closed first (the first run's), and the notices that say why a story
    // did not open (shown for noticeSeconds).
    std::vector<Ref<StoriesList>> lists;
    Ref<SceneObject> scroller;
    std::vector<Ref<SceneObject>> blockers;
    Ref<SceneObject> notFound;
    Ref<SceneObject> outOfReach;
    float noticeSeconds = 6.0f;
    float positionWaitSeconds = 25.0f;
    float highlightSeconds = 3.0f;
    glm::vec4 highlightColor{0.16f, 0.30f, 0.52f, 0.98f};

    // The address of what shows now.
    std::string Current() const;
    // The host is at `address` (the browser went back or forward, or opened it).
    void GoTo(const std::string& address);
    // Handler of the story card's share control; `copiedNote` is what the host says when
    // it copies the link instead.
    void Share(const std::string& copiedNote);
    // The story id of "story/<id>" or "story/<id>/<panel>", or empty text.
    static std::string StoryIdOf(const std::string& address);
    // The story waiting to open (start scene), or empty text.
    const std::string& PendingStory() const { return pending_; }

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    void TryOpen();
    void Notify(SceneObject* notice);
    void Reveal(SceneObject& card);

    std::string reported_;
    bool reportedOnce_ = false;
    bool leaving_ = false;
    std::string pending_;
    float pendingFor_ = 0.0f;
    Ref<SceneObject> notice_;
    float noticeLeft_ = 0.0f;
    Ref<UiRect> highlighted_;
    glm::vec4 highlightRestore_{0.0f};
    float highlightLeft_ = 0.0f;
};

}  // namespace wf
