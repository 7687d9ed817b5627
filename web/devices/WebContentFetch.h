#pragma once

#include "platform/ContentFetch.h"

namespace wf {

// The stories' narration and sentence files, fetched from the site when the story scene
// loads (they are not in the first download). The page reads the list the build made
// (story-files.json), fetches what is not yet in /content, and writes each file where the
// content readers look; the service worker keeps the files fetched so, and a story opened
// once is told without network afterwards.
//
// Groups kept for use without network (a city's stories) go into the service worker's
// cache from the page (web/js/content.js): the page asks the worker for its cache's name,
// fetches what the cache lacks and stores it there; letting go deletes what no other group
// keeps. Where the page has no service worker or no Cache Storage (not a secure page),
// nothing can be kept.
class WebContentFetch : public ContentFetch {
  public:
    float Fetch(int buildIndex) override;
    void FetchOnly(const std::vector<std::string>& files) override;
    bool CanKeep() const override;
    void Keep(const std::string& group, const std::vector<std::string>& files) override;
    void Release(const std::string& group) override;
    Keeping Kept(const std::string& group) const override;
};

}  // namespace wf
