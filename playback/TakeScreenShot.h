#pragma once

#include <array>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

// Saves a picture of the screen into the gallery album "Way Fable", with up to five
// interface objects kept out of it, and logs each report of a saved picture.
class TakeScreenShot : public Component {
  public:
    Ref<SceneObject> transparent1;
    Ref<SceneObject> transparent2;
    Ref<SceneObject> transparent3;
    Ref<SceneObject> transparent4;
    Ref<SceneObject> transparent5;

    static constexpr const char* kFileStem = "Wayfable";
    static constexpr const char* kAlbum = "Way Fable";

    void TakeShot();
    void ScreenshotSaved();

    bool Saved() const { return saved; }

  protected:
    void OnStart() override;

  private:
    std::array<Ref<SceneObject>*, 5> Transparents();

    bool saved = false;
};

}  // namespace wf
