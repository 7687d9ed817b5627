/*
 * Turns finished file writes under kRoot into at most one copy request per SyncIfDirty call, with
 * dirty_ carrying the news from the write observer.
 */
#include "web/devices/WebStorage.h"

#include <string>

#include "backends/AtomicFile.h"

extern "C" {
int wf_js_storage_persistent();
void wf_js_storage_watch_page();
void wf_js_storage_sync();
int wf_js_storage_busy();
}

namespace wf {

WebStorage::WebStorage() {
    wf_js_storage_watch_page();
    SetWriteObserver([this](const std::string& path) {
        // The slash keeps siblings out: "/device/a" matches, "/device2/a" does not.
        const std::string root = std::string(kRoot) + "/";
        if (path.compare(0, root.size(), root) == 0) {
            dirty_ = true;
        }
    });
}

WebStorage::~WebStorage() {
    // The observer captures this, so it must not outlive the object.
    SetWriteObserver(nullptr);
}

void WebStorage::SyncIfDirty() {
    if (!dirty_) {
        return;
    }
    dirty_ = false;
    if (Persistent()) {
        wf_js_storage_sync();
    }
}

bool WebStorage::Syncing() const {
    return wf_js_storage_busy() != 0;
}

bool WebStorage::Persistent() const {
    return wf_js_storage_persistent() != 0;
}

}  // namespace wf
