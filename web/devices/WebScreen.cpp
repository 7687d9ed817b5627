/*
 * Holds the screen on through the page's script while that is allowed and the time-out is
 * kNeverSleep; both setters lead to Apply, and destruction lets the screen go.
 */
#include "web/devices/WebScreen.h"

extern "C" {
void wf_js_screen_keep_on(int on);
int wf_js_screen_held();
}

namespace wf {

WebScreen::~WebScreen() {
    wf_js_screen_keep_on(0);
}

void WebScreen::SetSleepTimeout(int seconds) {
    timeout_ = seconds;
    Apply();
}

void WebScreen::SetAllowed(bool allowed) {
    if (allowed != allowed_) {
        allowed_ = allowed;
        Apply();
    }
}

void WebScreen::Apply() {
    wf_js_screen_keep_on(allowed_ && timeout_ == kNeverSleep ? 1 : 0);
}

bool WebScreen::HoldsWakeLock() const {
    return wf_js_screen_held() != 0;
}

}  // namespace wf
