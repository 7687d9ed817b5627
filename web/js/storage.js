// Copies the persistent folder back to IndexedDB for WebStorage, one copy at a time: a
// request while a copy runs is remembered and served by one more copy after it. The
// folder was mounted and read back by web/pre.js, which left its outcome in
// Module.wfStorage.
mergeInto(LibraryManager.library, {
  $WF_STORAGE: {
    syncing: false,
    again: false,
    failed: false,
    listening: false,

    persistent: function () {
      var state = Module['wfStorage'];
      return !!(state && state.persistent);
    },

    sync: function () {
      var S = WF_STORAGE;
      if (!S.persistent()) return;
      if (S.syncing) {
        S.again = true;
        return;
      }
      S.syncing = true;
      FS.syncfs(false, function (error) {
        S.syncing = false;
        if (error) {
          console.error('[error] Way Fable\'s files could not be kept in the browser: ' + (error.message || error));
          // Said once: a full storage fails every copy after.
          if (!S.failed && window.wayfable && window.wayfable.notice) {
            window.wayfable.notice('storage', 'The browser has no room left to keep Way Fable\'s files. Free some space, or your language and progress are forgotten when the page closes.');
          }
          S.failed = true;
        } else {
          S.failed = false;
        }
        if (S.again) {
          S.again = false;
          S.sync();
        }
      });
    },

    // A page being hidden may never come back (the phone closes the tab): copy what the
    // writer did not report, such as renamed and removed files.
    onHide: function () {
      if (document.visibilityState === 'hidden') WF_STORAGE.sync();
    },
  },

  wf_js_storage_persistent__deps: ['$WF_STORAGE'],
  wf_js_storage_persistent: function () {
    return WF_STORAGE.persistent() ? 1 : 0;
  },

  wf_js_storage_watch_page__deps: ['$WF_STORAGE'],
  wf_js_storage_watch_page: function () {
    if (WF_STORAGE.listening) return;
    WF_STORAGE.listening = true;
    document.addEventListener('visibilitychange', WF_STORAGE.onHide);
    window.addEventListener('pagehide', WF_STORAGE.sync);
  },

  wf_js_storage_sync__deps: ['$WF_STORAGE'],
  wf_js_storage_sync: function () {
    WF_STORAGE.sync();
  },

  wf_js_storage_busy__deps: ['$WF_STORAGE'],
  wf_js_storage_busy: function () {
    return WF_STORAGE.syncing ? 1 : 0;
  },
});
