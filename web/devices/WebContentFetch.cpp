#include "web/devices/WebContentFetch.h"

#include "app/SceneIndex.h"

extern "C" {
int wf_js_content_fetch();
int wf_js_content_can_keep();
void wf_js_content_keep(const char* group, const char* files);
void wf_js_content_release(const char* group);
void wf_js_content_fetch_only(const char* files);
int wf_js_content_kept(const char* group);
}

namespace wf {

float WebContentFetch::Fetch(int buildIndex) {
    // The start scene's files are all in the first download.
    if (buildIndex != kStorySceneIndex) {
        return 1.0f;
    }
    return static_cast<float>(wf_js_content_fetch()) / 1000.0f;
}

bool WebContentFetch::CanKeep() const {
    return wf_js_content_can_keep() != 0;
}

namespace {

// One path a line: the content's paths hold no line breaks (the page refuses any path that
// is not a plain story file's).
std::string Lines(const std::vector<std::string>& files) {
    std::string list;
    for (const std::string& file : files) {
        list += file;
        list += '\n';
    }
    return list;
}

}  // namespace

void WebContentFetch::FetchOnly(const std::vector<std::string>& files) {
    wf_js_content_fetch_only(Lines(files).c_str());
}

void WebContentFetch::Keep(const std::string& group, const std::vector<std::string>& files) {
    wf_js_content_keep(group.c_str(), Lines(files).c_str());
}

void WebContentFetch::Release(const std::string& group) {
    wf_js_content_release(group.c_str());
}

ContentFetch::Keeping WebContentFetch::Kept(const std::string& group) const {
    // The page answers in thousandths while keeping, 1000 kept, -1 not kept, -2 failed.
    const int kept = wf_js_content_kept(group.c_str());
    if (kept == -2) {
        return {KeepState::Failed, 0.0f};
    }
    if (kept < 0) {
        return {};
    }
    if (kept >= 1000) {
        return {KeepState::Kept, 1.0f};
    }
    return {KeepState::Keeping, static_cast<float>(kept) / 1000.0f};
}

}  // namespace wf
