#pragma once

#include <string>

#include "platform/Event.h"

namespace wf {

class Engine;

// Saves pictures of the screen into an album of the device's photo gallery.
class GallerySaver {
  public:
    virtual ~GallerySaver() = default;

    // Captures the current frame at once (what is hidden now stays out of the picture), then
    // writes it as a timed operation of its own: "<fileStem>_<n>_<dd-MM-yy>.png" in `album`,
    // where n counts the pictures of the installation from 1. With `notify` on, the
    // finished-saving notification fires once the file is complete. A picture that cannot
    // be captured or written is logged as an error and raises no notification.
    virtual void Save(Engine& engine, const std::string& fileStem, const std::string& album,
                      bool notify) = 0;

    // Fired once per picture saved with `notify` on.
    virtual Event<>& FinishedSaving() = 0;
};

}  // namespace wf
