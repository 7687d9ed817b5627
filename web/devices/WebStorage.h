#pragma once

namespace wf {

// The persistent folder of the web build, "/device" (cache/, preferences.json, pictures/),
// kept in the browser's IndexedDB through Emscripten's IDBFS. web/pre.js mounts it and
// reads it back from IndexedDB before main runs, so the app starts on the files of the
// last visit. Writes go to memory; this class copies them back: every completed file write
// under the folder (through the crash-safe writer) marks it dirty, and SyncIfDirty, called
// once per frame, starts one copy for all of a frame's writes. The copy runs in the
// background; a frame that writes while one runs gets another copy after it, never two at
// once. The page also copies when it is hidden, which catches what does not go through the
// writer (a broken file renamed aside, a removed file).
//
// One instance, made before the services that write, living as long as the app.
class WebStorage {
  public:
    static constexpr const char* kRoot = "/device";

    WebStorage();
    ~WebStorage();
    WebStorage(const WebStorage&) = delete;
    WebStorage& operator=(const WebStorage&) = delete;

    // Marks the folder as changed (for changes the writer does not see).
    void MarkDirty() { dirty_ = true; }
    bool Dirty() const { return dirty_; }
    // Starts the copy to IndexedDB when something changed since the last one.
    void SyncIfDirty();
    // A copy to IndexedDB is running.
    bool Syncing() const;
    // False when IndexedDB could not be read at the start (private browsing, no space, a
    // blocked database): the files last only as long as the page, and nothing is copied.
    bool Persistent() const;

  private:
    bool dirty_ = false;
};

}  // namespace wf
