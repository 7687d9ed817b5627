#pragma once

#include "platform/Component.h"
#include "platform/Picture.h"

namespace wf {

// Gives the image on its object a stand-in picture whenever it has none (a story whose
// thumbnail is missing or unreadable), so the image never shows as a bare rectangle.
class PictureFallback : public Component {
  public:
    PicturePtr picture;

  protected:
    void OnStart() override { OnUpdate(); }
    void OnUpdate() override;
};

}  // namespace wf
