// The page as a phone's app for WebPhone: whether it is in view (a timer steps the app
// while it is hidden, since the browser then gives no animation frames), and the lock
// screen's controls and picture through the Media Session API.
mergeInto(LibraryManager.library, {
  $WF_PHONE: {
    tick: 250,
    timer: 0,
    listening: false,
    artworkId: null,
    artworkUrl: null,

    hidden: function () {
      return document.visibilityState === 'hidden';
    },

    onVisibility: function () {
      var hidden = WF_PHONE.hidden();
      if (hidden && !WF_PHONE.timer) {
        WF_PHONE.timer = setInterval(function () { _wf_web_background_tick(); }, WF_PHONE.tick);
      } else if (!hidden && WF_PHONE.timer) {
        clearInterval(WF_PHONE.timer);
        WF_PHONE.timer = 0;
      }
      _wf_web_page_hidden(hidden ? 1 : 0);
    },

    // The story's thumbnail from the packed content as an object URL, kept while it shows.
    artwork: function (id) {
      if (id === WF_PHONE.artworkId) return WF_PHONE.artworkUrl;
      if (WF_PHONE.artworkUrl) URL.revokeObjectURL(WF_PHONE.artworkUrl);
      WF_PHONE.artworkId = id;
      WF_PHONE.artworkUrl = null;
      var kinds = [['png', 'image/png'], ['jpg', 'image/jpeg']];
      for (var i = 0; id && i < kinds.length; ++i) {
        var path = '/content/Thumbnail/' + id + '.' + kinds[i][0];
        try {
          if (!FS.analyzePath(path).exists) continue;
          var bytes = FS.readFile(path);
          WF_PHONE.artworkUrl = URL.createObjectURL(new Blob([bytes], { type: kinds[i][1] }));
          WF_PHONE.artworkType = kinds[i][1];
          break;
        } catch (error) {
          // unreadable: no artwork
        }
      }
      return WF_PHONE.artworkUrl;
    },
  },

  wf_js_phone_listen__deps: ['$WF_PHONE'],
  wf_js_phone_listen: function (tickMilliseconds) {
    var P = WF_PHONE;
    P.tick = tickMilliseconds;
    if (P.listening) return;
    P.listening = true;
    document.addEventListener('visibilitychange', P.onVisibility);
    if (P.hidden()) P.onVisibility();
    var session = navigator.mediaSession;
    if (!session || typeof session.setActionHandler !== 'function') return;
    [['play', 0], ['pause', 1], ['stop', 2], ['seekbackward', 3]].forEach(function (entry) {
      try {
        session.setActionHandler(entry[0], function () { _wf_web_media_action(entry[1]); });
      } catch (error) {
        // this browser has no such action
      }
    });
  },

  wf_js_phone_hidden__deps: ['$WF_PHONE'],
  wf_js_phone_hidden: function () {
    return WF_PHONE.hidden() ? 1 : 0;
  },

  wf_js_phone_media__deps: ['$WF_PHONE', '$FS'],
  wf_js_phone_media: function (titlePtr, artistPtr, idPtr, state) {
    var session = navigator.mediaSession;
    if (!session) return;
    if (state === 0) {
      session.metadata = null;
      session.playbackState = 'none';
      return;
    }
    if (typeof MediaMetadata === 'function') {
      var url = WF_PHONE.artwork(UTF8ToString(idPtr));
      try {
        session.metadata = new MediaMetadata({
          title: UTF8ToString(titlePtr),
          artist: UTF8ToString(artistPtr),
          album: 'Way Fable',
          artwork: url ? [{ src: url, sizes: '180x180', type: WF_PHONE.artworkType }] : [],
        });
      } catch (error) {
        console.warn('[warning] The lock screen shows no story: ' + (error && error.message));
      }
    }
    session.playbackState = state === 2 ? 'paused' : 'playing';
  },
});
