#pragma once

#include <string>

#include "platform/Widget.h"

namespace wf {

// A text label. With richText on, the text may carry simple tags (<b>, <i>, <color=#rrggbb>)
// that the renderer draws; the text itself is kept as written.
class TextLabel : public Widget {
  public:
    TextLabel() = default;
    explicit TextLabel(std::string initial, bool rich = false)
        : text(std::move(initial)), richText(rich) {}

    std::string text;
    bool richText = false;

    const std::string& Text() const { return text; }
    void SetText(std::string value) {
        MarkChanged(value != text);
        text = std::move(value);
    }
};

}  // namespace wf
