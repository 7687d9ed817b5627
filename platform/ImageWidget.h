#pragma once

#include "platform/Picture.h"
#include "platform/Widget.h"

namespace wf {

// An image element: a picture (or none: a plain rectangle of its colour), the colour it is
// tinted with, and a fill amount from 0 to 1 that shows that share of it (progress bars).
// A fallback picture stands in whenever there is no picture (a story whose thumbnail is
// missing or unreadable), so such an image never shows as a bare rectangle.
class ImageWidget : public Widget {
  public:
    PicturePtr picture;
    PicturePtr fallback;
    float fillAmount = 1.0f;

    // What the image shows: its picture, or else its fallback.
    const PicturePtr& Shown() const { return picture ? picture : fallback; }

    void SetFillAmount(float amount) {
        fillAmount = amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount);
    }
};

}  // namespace wf
