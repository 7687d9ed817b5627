#pragma once

#include <string>

#include "platform/AudioClip.h"
#include "platform/Picture.h"

namespace wf {

// The app's resources by path, relative to the content folder ("Catalogue/stories.json",
// "Thumbnail/LIS01"). A path may leave out the file's extension; the resource is then the
// first file with that stem and a known extension. Paths must stay inside the content
// folder: one with "..", a leading '/', a backslash or a NUL is refused.
class Resources {
  public:
    virtual ~Resources() = default;
    virtual bool Exists(const std::string& path) const = 0;
    // Throws PlatformError naming the resource when it is missing or unreadable.
    virtual std::string LoadText(const std::string& path) const = 0;
    // nullptr when there is no such picture; throws when the file cannot be decoded.
    virtual PicturePtr LoadPicture(const std::string& path) const = 0;
    // Throws PlatformError naming the resource when it is missing or cannot be decoded.
    virtual AudioClipPtr LoadAudioClip(const std::string& path) const = 0;
    // The folder the resources come from.
    virtual std::string Root() const = 0;
};

}  // namespace wf
