#include "web/devices/WebContentFetch.h"

#include "app/SceneIndex.h"

extern "C" {
int wf_js_content_fetch();
}

namespace wf {

float WebContentFetch::Fetch(int buildIndex) {
    // The start scene's files are all in the first download.
    if (buildIndex != kStorySceneIndex) {
        return 1.0f;
    }
    return static_cast<float>(wf_js_content_fetch()) / 1000.0f;
}

}  // namespace wf
