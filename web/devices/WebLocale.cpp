#include "web/devices/WebLocale.h"

#include <cstdlib>

extern "C" {
// The browser's languages joined by commas, as a malloc'd string the caller frees.
char* wf_js_locale_languages(int maxTags, int maxLength);
}

namespace wf {

std::vector<std::string> WebLocale::PreferredLanguages() const {
    char* joined = wf_js_locale_languages(kMaxTags, kMaxTagLength);
    std::vector<std::string> tags;
    if (joined == nullptr) {
        return tags;
    }
    std::string tag;
    for (const char* c = joined;; ++c) {
        if (*c == ',' || *c == '\0') {
            if (!tag.empty()) {
                tags.push_back(tag);
            }
            tag.clear();
            if (*c == '\0') {
                break;
            }
        } else {
            tag += *c;
        }
    }
    std::free(joined);
    return tags;
}

}  // namespace wf
