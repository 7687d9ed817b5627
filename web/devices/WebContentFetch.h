#pragma once

#include "platform/ContentFetch.h"

namespace wf {

// The stories' narration and sentence files, fetched from the site when the story scene
// loads (they are not in the first download). The page reads the list the build made
// (story-files.json), fetches what is not yet in /content, and writes each file where the
// content readers look; the service worker keeps them for use without network.
class WebContentFetch : public ContentFetch {
  public:
    float Fetch(int buildIndex) override;
};

}  // namespace wf
