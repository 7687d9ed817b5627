#pragma once

#include <string>

#include "backends/DesktopGallery.h"

namespace wf {

// Screenshots on the web: named, numbered and written as on the desktop
// ("<stem>_<n>_<dd-MM-yy>.png" in "<pictures root>/DCIM/<album>", the counter in the
// preferences), then offered to the user as a file (the share sheet on phones, else a
// download) through the page's wayfable.offerFile. A page has no photo gallery of its own:
// the user's copy is the one shared or downloaded. So the file is removed again once
// offered; kept, every picture would sit in the browser's storage and be read back into
// memory at every start.
class WebGallery : public DesktopGallery {
  public:
    // Inside the persistent folder, so that a write marks it for syncing like any other.
    static constexpr const char* kPicturesRoot = "/device/pictures";

    explicit WebGallery(std::string picturesRoot = kPicturesRoot);

  protected:
    void OnWritten(Engine& engine, const std::string& path, const std::string& png) override;
};

}  // namespace wf
