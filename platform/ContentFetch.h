#pragma once

namespace wf {

// Makes the content files a scene reads ready before its preload reads them. A host whose
// content arrives over the network (the phone's browser) fetches the story scene's files
// when the loading screen opens; a host with all its content at hand provides none, and
// scenes load at once.
class ContentFetch {
  public:
    virtual ~ContentFetch() = default;

    // Begins fetching what scene `buildIndex` reads, unless that is under way, and returns
    // the share done, from 0 to 1. 1 means every file is there or has failed; a failed
    // file is then missing, which the scene's reader reports as it does for any content.
    // After a pass with failures, the next call begins a new one for what is still missing.
    virtual float Fetch(int buildIndex) = 0;
};

}  // namespace wf
