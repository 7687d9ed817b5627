#pragma once

#include "platform/Picture.h"
#include "platform/Widget.h"

namespace wf {

// An image element: a picture (or none: a plain rectangle of its colour), the colour it is
// tinted with, and a fill amount from 0 to 1 that shows that share of it (progress bars).
class ImageWidget : public Widget {
  public:
    PicturePtr picture;
    float fillAmount = 1.0f;

    void SetFillAmount(float amount) {
        fillAmount = amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount);
    }
};

}  // namespace wf
