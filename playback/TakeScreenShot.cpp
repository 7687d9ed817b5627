#include "playback/TakeScreenShot.h"

#include "platform/Engine.h"
#include "platform/GallerySaver.h"

namespace wf {

std::array<Ref<SceneObject>*, 5> TakeScreenShot::Transparents() {
    return {&transparent1, &transparent2, &transparent3, &transparent4, &transparent5};
}

void TakeScreenShot::OnStart() {
    GetEngine().Gallery().FinishedSaving().Add(*this, &TakeScreenShot::ScreenshotSaved);
}

void TakeScreenShot::TakeShot() {
    for (Ref<SceneObject>* object : Transparents()) {
        if (*object) {
            (*object)->Hide();
        }
    }
    // The objects come back also when the save cannot start (no gallery): the failure
    // still ends the call, but the interface is not left hidden.
    struct ShowAgain {
        TakeScreenShot& self;
        ~ShowAgain() {
            for (Ref<SceneObject>* object : self.Transparents()) {
                if (*object) {
                    (*object)->Show();
                }
            }
        }
    } showAgain{*this};
    // The saver captures the frame here, while the objects are hidden.
    GetEngine().Gallery().Save(GetEngine(), kFileStem, kAlbum, true);
}

void TakeScreenShot::ScreenshotSaved() {
    GetEngine().GetLog().Info("screenshot finished saving");
    saved = true;
}

}  // namespace wf
