#pragma once

#include <functional>
#include <utility>

#include "platform/Picture.h"
#include "platform/Widget.h"

namespace wf {

// An image element: a picture (or none: a plain rectangle of its colour), the colour it is
// tinted with, and a fill amount from 0 to 1 that shows that share of it (progress bars).
// A fallback picture stands in whenever there is no picture (a story whose thumbnail is
// missing or unreadable), so such an image never shows as a bare rectangle.
class ImageWidget : public Widget {
  public:
    // Filled from pictureSource when that is set, hence mutable.
    mutable PicturePtr picture;
    PicturePtr fallback;
    float fillAmount = 1.0f;
    // Where the picture comes from, for an image that may never be seen (a card far down
    // a long list): the first call of Shown(), made when the image is drawn, takes the
    // picture from it, once. Until then the image has no picture.
    mutable std::function<PicturePtr()> pictureSource;

    // What the image shows: its picture, or else its fallback.
    const PicturePtr& Shown() const {
        if (pictureSource) {
            // Cleared first: a source that throws is not asked again.
            const auto source = std::exchange(pictureSource, nullptr);
            picture = source();
        }
        return picture ? picture : fallback;
    }

    void SetFillAmount(float amount) {
        const float clamped = amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount);
        MarkChanged(clamped != fillAmount);
        fillAmount = clamped;
    }
};

}  // namespace wf
