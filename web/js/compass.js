// Device orientation for WebCompass. The heading is the compass bearing the phone's camera
// looks along (the back of the phone), so that an upright phone in the AR view faces
// where it reports; a phone lying flat reports the bearing of its top edge instead.
mergeInto(LibraryManager.library, {
  $WF_COMPASS: {
    on: false,
    heading: NaN,
    absoluteSeen: false,
    listening: false,
    askOnTouch: false,

    // Bearing (degrees clockwise from north) from the W3C Euler angles alpha (about the
    // screen's normal), beta (about its x axis) and gamma (about its y axis). The camera
    // looks along -z of the device; its east and north components are the third column of
    // the rotation Rz(alpha) Rx(beta) Ry(gamma), negated.
    bearing: function (alpha, beta, gamma) {
      var r = Math.PI / 180;
      var sa = Math.sin(alpha * r), ca = Math.cos(alpha * r);
      var sb = Math.sin(beta * r), cb = Math.cos(beta * r);
      var sg = Math.sin(gamma * r), cg = Math.cos(gamma * r);
      var east = -ca * sg - sa * sb * cg;
      var north = -sa * sg + ca * sb * cg;
      // Within about 25 degrees of lying flat the camera looks at the ground and its
      // bearing swings wildly: use the top edge, whose bearing is -alpha.
      if (Math.sqrt(east * east + north * north) < 0.42) return (360 - alpha) % 360;
      var deg = Math.atan2(east, north) / r;
      return deg < 0 ? deg + 360 : deg;
    },

    onAbsolute: function (e) {
      // Chrome also sends this event without values when the phone has no magnetometer.
      if (!WF_COMPASS.hasAlpha(e)) return;
      WF_COMPASS.absoluteSeen = true;
      WF_COMPASS.take(e);
    },

    onRelative: function (e) {
      if (typeof e.webkitCompassHeading === 'number' && isFinite(e.webkitCompassHeading)) {
        WF_COMPASS.heading = e.webkitCompassHeading;  // Safari: already a bearing
        if (Module['wfWake']) Module['wfWake']();
        return;
      }
      // Chrome's plain event is relative to where the phone pointed when it started, unless
      // it says otherwise; the absolute event wins where both come.
      if (e.absolute === true && !WF_COMPASS.absoluteSeen && WF_COMPASS.hasAlpha(e)) {
        WF_COMPASS.take(e);
      }
    },

    hasAlpha: function (e) {
      return typeof e.alpha === 'number' && isFinite(e.alpha);
    },

    take: function (e) {
      var beta = typeof e.beta === 'number' && isFinite(e.beta) ? e.beta : 0;
      var gamma = typeof e.gamma === 'number' && isFinite(e.gamma) ? e.gamma : 0;
      WF_COMPASS.heading = WF_COMPASS.bearing(e.alpha, beta, gamma);
      if (Module['wfWake']) Module['wfWake']();
    },

    listen: function () {
      if (WF_COMPASS.listening) return;
      WF_COMPASS.listening = true;
      window.addEventListener('deviceorientationabsolute', WF_COMPASS.onAbsolute);
      window.addEventListener('deviceorientation', WF_COMPASS.onRelative);
    },


    // Safari sends orientation events only once the user has allowed them, and asks only
    // from a touch: the first touch after the compass is enabled does it. Other browsers
    // that have the question send events without it.
    onTouch: function () {
      document.removeEventListener('touchend', WF_COMPASS.onTouch, true);
      document.removeEventListener('click', WF_COMPASS.onTouch, true);
      if (!WF_COMPASS.askOnTouch) return;
      WF_COMPASS.askOnTouch = false;
      DeviceOrientationEvent.requestPermission().then(function (answer) {
        if (answer !== 'granted' && !isFinite(WF_COMPASS.heading)) {
          console.warn('[warning] Compass refused: the scene faces the way the phone did at the start, not north');
        }
      }, function (error) {
        console.warn('[warning] Compass unavailable: ' + (error && error.message));
      });
    },
  },

  // The page listens from the start, so that the heading is there in the very frame the
  // app switches the compass on (the story scene reads it at once) instead of coming a
  // few events later.
  $WF_COMPASS__postset: 'if (typeof window !== "undefined" && typeof window.DeviceOrientationEvent !== "undefined") WF_COMPASS.listen();',

  wf_js_compass_start__deps: ['$WF_COMPASS'],
  wf_js_compass_start: function () {
    WF_COMPASS.on = true;
    if (typeof window.DeviceOrientationEvent === 'undefined') return;
    WF_COMPASS.listen();
    if (typeof DeviceOrientationEvent.requestPermission === 'function' && !WF_COMPASS.askOnTouch) {
      WF_COMPASS.askOnTouch = true;
      document.addEventListener('touchend', WF_COMPASS.onTouch, true);
      document.addEventListener('click', WF_COMPASS.onTouch, true);
    }
  },

  wf_js_compass_stop__deps: ['$WF_COMPASS'],
  wf_js_compass_stop: function () {
    // The events keep coming (they cost nothing), so a later start has the heading at once.
    WF_COMPASS.on = false;
    WF_COMPASS.askOnTouch = false;
  },

  wf_js_compass_heading__deps: ['$WF_COMPASS'],
  wf_js_compass_heading: function () {
    return WF_COMPASS.on ? WF_COMPASS.heading : NaN;
  },
});
