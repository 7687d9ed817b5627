// The screen wake lock for WebScreen. The browser releases the lock whenever the page is
// hidden, so it is asked for again each time the page is shown while the app wants it.
mergeInto(LibraryManager.library, {
  $WF_SCREEN: {
    wanted: false,
    sentinel: null,
    asking: false,
    listening: false,
    warned: false,

    acquire: function () {
      if (!WF_SCREEN.wanted || WF_SCREEN.sentinel || WF_SCREEN.asking) return;
      if (!navigator.wakeLock || typeof navigator.wakeLock.request !== 'function') {
        if (!WF_SCREEN.warned) {
          WF_SCREEN.warned = true;
          console.warn('[warning] This browser cannot keep the screen on (no Screen Wake Lock)');
        }
        return;
      }
      if (document.visibilityState !== 'visible') return;  // asked again when shown
      WF_SCREEN.asking = true;
      navigator.wakeLock.request('screen').then(function (sentinel) {
        WF_SCREEN.asking = false;
        if (!WF_SCREEN.wanted) {
          sentinel.release();
          return;
        }
        WF_SCREEN.sentinel = sentinel;
        sentinel.addEventListener('release', function () {
          if (WF_SCREEN.sentinel === sentinel) WF_SCREEN.sentinel = null;
        });
      }, function (error) {
        WF_SCREEN.asking = false;
        // Refused while hidden, in a power saving mode, or by the page's permissions.
        console.warn('[warning] The screen may go dark: ' + (error && error.message));
      });
    },

    onVisibility: function () {
      if (document.visibilityState === 'visible') WF_SCREEN.acquire();
    },
  },

  wf_js_screen_keep_on__deps: ['$WF_SCREEN'],
  wf_js_screen_keep_on: function (on) {
    WF_SCREEN.wanted = !!on;
    if (!WF_SCREEN.listening) {
      WF_SCREEN.listening = true;
      document.addEventListener('visibilitychange', WF_SCREEN.onVisibility);
    }
    if (WF_SCREEN.wanted) {
      WF_SCREEN.acquire();
    } else if (WF_SCREEN.sentinel) {
      var sentinel = WF_SCREEN.sentinel;
      WF_SCREEN.sentinel = null;
      sentinel.release().catch(function () {});
    }
  },

  wf_js_screen_held__deps: ['$WF_SCREEN'],
  wf_js_screen_held: function () {
    return WF_SCREEN.sentinel && !WF_SCREEN.sentinel.released ? 1 : 0;
  },
});
