#pragma once

#include <cstddef>
#include <string>

#include <glm/glm.hpp>

#include "web/devices/WebMotionPreference.h"

namespace wf {

class Engine;
class UiLayout;

// The interface as a screen reader finds it: after each drawn frame the layout's
// controls, texts, lists and subtitles (platform/UiOutline) are described compactly and,
// when the description differs from the last one sent, handed to the page
// (web/js/a11y.js), which keeps real elements in step with it over the canvas. Activating
// such an element presses the control through the engine's input queue, as a touch or a
// run script's press does. Also provides the browser's reduced-motion setting.
//
// One instance per page; the page's activations reach it through wf_web_a11y_press and
// wf_web_a11y_pick.
class WebAccessibility {
  public:
    explicit WebAccessibility(Engine& engine);
    ~WebAccessibility();
    WebAccessibility(const WebAccessibility&) = delete;
    WebAccessibility& operator=(const WebAccessibility&) = delete;

    // Describes the layout as just drawn over the page's canvas and sends the description
    // when it changed.
    void Mirror(const UiLayout& layout);
    // The description of `layout` (JSON), as sent to the page; `css` is the canvas's size
    // in CSS pixels.
    std::string Describe(const UiLayout& layout, glm::vec2 css) const;

    // The page's element for the control at `path` was activated. Returns false when no
    // control is there.
    bool Press(const std::string& path);
    bool Pick(const std::string& path, int index);
    // Scrolls the element at `path` into view in its scrolling column (false: none).
    bool Reveal(const std::string& path);

    static WebAccessibility* Current() { return current_; }

  private:
    static WebAccessibility* current_;

    Engine& engine_;
    WebMotionPreference motion_;
    std::string sent_;
    size_t fingerprint_ = 0;
};

}  // namespace wf
