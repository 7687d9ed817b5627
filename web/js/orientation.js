// The phone's orientation for WebOrientationEngine. States match WebOrientationEngine.h:
// 0 missing, 1 waiting, 2 needs a touch, 3 asking, 4 live, 5 none, 6 refused.
//
// "deviceorientationabsolute" (Chrome) measures alpha from north and wins once it has
// come; "deviceorientation" is taken until then (Safari's alpha is relative to where the
// phone pointed at the start, Firefox's says whether it is absolute). Each reading goes to
// the app as it comes, with the screen's orientation angle of that moment.
mergeInto(LibraryManager.library, {
  $WF_ORIENTATION: {
    state: 0,
    attached: false,
    listening: false,
    absoluteSeen: false,
    nullRelative: false,
    nullAbsolute: false,
    last: null,        // the newest reading: alpha, beta, gamma, absolute (0 or 1)
    silence: 0,        // the timer that gives up on a browser that sends nothing
    askOnTouch: false,
    // A browser that has sent nothing this long after listening began has no orientation.
    SILENCE_MS: 3000,

    notice: function (kind, text) {
      var notice = window.wayfable && window.wayfable.notice;
      if (notice) notice(kind, text);
    },

    // How far the screen's content is turned against the device's natural orientation.
    screenAngle: function () {
      var o = window.screen && window.screen.orientation;
      if (o && typeof o.angle === 'number' && isFinite(o.angle)) return o.angle;
      return typeof window.orientation === 'number' && isFinite(window.orientation) ? window.orientation : 0;
    },

    hasValues: function (e) {
      return [e.alpha, e.beta, e.gamma].every(function (v) { return typeof v === 'number' && isFinite(v); });
    },

    send: function () {
      var r = WF_ORIENTATION.last;
      if (r && WF_ORIENTATION.attached) _wf_web_orientation(r[0], r[1], r[2], r[3], WF_ORIENTATION.screenAngle());
    },

    take: function (e, absolute) {
      var O = WF_ORIENTATION;
      if (!O.hasValues(e)) {
        // A browser without the sensors sends each kind once without values (also one
        // that would ask the user first: there is nothing to ask for).
        if (absolute) O.nullAbsolute = true;
        else O.nullRelative = true;
        if ((O.state === 1 || O.state === 2) && !O.last && O.nullRelative &&
            (O.nullAbsolute || !('ondeviceorientationabsolute' in window))) {
          O.state = 5;
          O.stopSilence();
        }
        return;
      }
      O.state = 4;
      O.stopSilence();
      O.last = [e.alpha, e.beta, e.gamma, absolute ? 1 : 0];
      O.send();
    },

    onAbsolute: function (e) {
      if (WF_ORIENTATION.hasValues(e)) WF_ORIENTATION.absoluteSeen = true;
      WF_ORIENTATION.take(e, true);
    },

    onRelative: function (e) {
      if (WF_ORIENTATION.absoluteSeen) return;
      WF_ORIENTATION.take(e, e.absolute === true);
    },

    stopSilence: function () {
      if (WF_ORIENTATION.silence) clearTimeout(WF_ORIENTATION.silence);
      WF_ORIENTATION.silence = 0;
    },

    waitForReadings: function () {
      var O = WF_ORIENTATION;
      O.state = 1;
      O.stopSilence();
      O.silence = setTimeout(function () {
        O.silence = 0;
        if (O.state === 1) O.state = 5;
      }, O.SILENCE_MS);
    },

    listen: function () {
      var O = WF_ORIENTATION;
      if (O.listening) return;
      if (typeof window.DeviceOrientationEvent === 'undefined') {
        O.state = 0;
        return;
      }
      O.listening = true;
      window.addEventListener('deviceorientationabsolute', O.onAbsolute);
      window.addEventListener('deviceorientation', O.onRelative);
      // Safari sends readings only once the user has allowed them.
      if (typeof DeviceOrientationEvent.requestPermission === 'function') O.state = 2;
      else O.waitForReadings();
    },

    // Safari asks only from a touch: the first one after the story's AR camera starts.
    onTouch: function () {
      var O = WF_ORIENTATION;
      document.removeEventListener('touchend', O.onTouch, true);
      document.removeEventListener('click', O.onTouch, true);
      if (!O.askOnTouch || O.state !== 2) return;
      O.askOnTouch = false;
      O.state = 3;
      DeviceOrientationEvent.requestPermission().then(function (answer) {
        if (answer === 'granted') {
          if (O.state === 3) O.waitForReadings();
          return;
        }
        console.warn('[warning] Motion and orientation refused: the story is shown over a drawn room');
        O.state = 6;
        O.notice('orientation', "Motion and orientation were not allowed, so the story is shown over a drawn room. To see it in the street, reload the page and allow them when asked.");
      }, function (error) {
        // Not taken as a touch after all: the next touch asks again.
        console.warn('[warning] Motion and orientation not asked: ' + (error && error.message));
        if (O.state === 3) {
          O.state = 2;
          O.armTouch();
        }
      });
    },

    armTouch: function () {
      var O = WF_ORIENTATION;
      O.askOnTouch = true;
      document.addEventListener('touchend', O.onTouch, true);
      document.addEventListener('click', O.onTouch, true);
    },
  },

  // The engine exists: listening starts now, so that by the time a story opens the page
  // knows whether readings come.
  wf_js_orientation_attach__deps: ['$WF_ORIENTATION'],
  wf_js_orientation_attach: function () {
    WF_ORIENTATION.attached = true;
    WF_ORIENTATION.listen();
    WF_ORIENTATION.send();
  },

  wf_js_orientation_detach__deps: ['$WF_ORIENTATION'],
  wf_js_orientation_detach: function () {
    WF_ORIENTATION.attached = false;
  },

  // The story's AR camera starts: a browser that asks first asks at the next touch.
  wf_js_orientation_request__deps: ['$WF_ORIENTATION'],
  wf_js_orientation_request: function () {
    var O = WF_ORIENTATION;
    if (O.state === 2 && !O.askOnTouch) O.armTouch();
  },

  wf_js_orientation_state__deps: ['$WF_ORIENTATION'],
  wf_js_orientation_state: function () {
    return WF_ORIENTATION.state;
  },
});
