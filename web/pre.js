// Before main: the persistent folder /device is mounted on IndexedDB (IDBFS) and filled
// with the files of the last visit, so the app starts as a later start and not as a first
// run. main waits for it as a run dependency. Without IndexedDB (some private windows, a
// blocked or full database) the folder stays in memory for this visit and the page says so.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var state = (Module['wfStorage'] = { persistent: false, loaded: false });
  var notice = function () {
    if (window.wayfable && window.wayfable.notice) window.wayfable.notice('storage');
  };
  FS.mkdir('/device');
  if (typeof indexedDB === 'undefined' || typeof IDBFS === 'undefined') {
    console.warn('[warning] No IndexedDB: Way Fable\'s files last only as long as the page');
    notice();
    return;
  }
  FS.mount(IDBFS, {}, '/device');
  addRunDependency('wf-device');
  FS.syncfs(true, function (error) {
    if (error) {
      console.warn('[warning] Way Fable\'s kept files could not be read: ' + (error.message || error));
      notice();
    } else {
      state.persistent = true;
    }
    state.loaded = true;
    removeRunDependency('wf-device');
  });
});
