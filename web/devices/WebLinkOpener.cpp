/*
 * Checks a link before the page sees it: a refused one throws first, so wf_js_links_open gets only
 * URLs that IsWebLink accepts.
 */
#include "web/devices/WebLinkOpener.h"

#include "platform/PlatformError.h"
#include "platform/WebLink.h"

extern "C" {
void wf_js_links_open(const char* url);
}

namespace wf {

void WebLinkOpener::Open(const std::string& url) {
    if (!IsWebLink(url)) {
        throw PlatformError("Only http and https links are opened, not \"" + LinkForLog(url) +
                            "\"");
    }
    wf_js_links_open(url.c_str());
}

}  // namespace wf
