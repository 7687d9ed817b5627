/*
 * Passes the app's addresses and share requests on to the page's router as C strings, whose
 * pointers are guaranteed only while each call runs.
 */
#include "web/devices/WebAddressBar.h"

extern "C" {
// web/js/router.js
void wf_js_router_show(const char* address);
void wf_js_router_share(const char* address, const char* title, const char* copiedNote);
}

namespace wf {

void WebAddressBar::Show(const std::string& address) {
    wf_js_router_show(address.c_str());
}

void WebAddressBar::Share(const std::string& address, const std::string& title,
                          const std::string& copiedNote) {
    wf_js_router_share(address.c_str(), title.c_str(), copiedNote.c_str());
}

}  // namespace wf
