// The device position for WebLocation: one watchPosition for the whole page. The status
// codes match WebLocation.cpp: 0 stopped, 1 initializing, 2 running, 3 failed.
mergeInto(LibraryManager.library, {
  $WF_LOCATION: {
    status: 0,
    latitude: 0,
    longitude: 0,
    watch: null,
    warned: false,

    onPosition: function (position) {
      var c = position && position.coords;
      if (!c || !isFinite(c.latitude) || !isFinite(c.longitude) ||
          Math.abs(c.latitude) > 90 || Math.abs(c.longitude) > 180) {
        return;
      }
      WF_LOCATION.latitude = c.latitude;
      WF_LOCATION.longitude = c.longitude;
      WF_LOCATION.status = 2;
      if (Module['wfWake']) Module['wfWake']();
    },

    onError: function (error) {
      if (Module['wfWake']) Module['wfWake']();
      if (error && error.code === 1) {  // PERMISSION_DENIED
        WF_LOCATION.status = 3;
        WF_LOCATION.stop();
        console.warn('[warning] Location refused: ' + (error.message || 'permission denied'));
        var notice = window.wayfable && window.wayfable.notice;
        if (notice) {
          // Outside a secure context the browser refuses by itself; no setting helps there.
          notice('location', window.isSecureContext ? null :
            'Location works only over a secure connection. Open Way Fable at its https address to see the stories nearest you.');
        }
        return;
      }
      // POSITION_UNAVAILABLE, TIMEOUT: the phone has no fix yet and may find one later; the
      // status stays as it is (a running service keeps its last position).
      if (!WF_LOCATION.warned) {
        WF_LOCATION.warned = true;
        console.warn('[warning] No position yet: ' + ((error && error.message) || 'unavailable'));
      }
    },

    stop: function () {
      if (WF_LOCATION.watch !== null && navigator.geolocation) {
        navigator.geolocation.clearWatch(WF_LOCATION.watch);
      }
      WF_LOCATION.watch = null;
    },
  },

  wf_js_location_available: function () {
    return typeof navigator !== 'undefined' && navigator.geolocation ? 1 : 0;
  },

  wf_js_location_start__deps: ['$WF_LOCATION'],
  wf_js_location_start: function () {
    if (WF_LOCATION.watch !== null || WF_LOCATION.status === 3 || !navigator.geolocation) {
      return;
    }
    if (WF_LOCATION.status === 0) WF_LOCATION.status = 1;
    // Default accuracy: the stories are hundreds of metres apart, and the network's
    // position comes quickly and spares the battery.
    WF_LOCATION.watch = navigator.geolocation.watchPosition(
      WF_LOCATION.onPosition, WF_LOCATION.onError, { enableHighAccuracy: false });
  },

  wf_js_location_stop__deps: ['$WF_LOCATION'],
  wf_js_location_stop: function () {
    WF_LOCATION.stop();
  },

  wf_js_location_status__deps: ['$WF_LOCATION'],
  wf_js_location_status: function () {
    return WF_LOCATION.status;
  },

  wf_js_location_latitude__deps: ['$WF_LOCATION'],
  wf_js_location_latitude: function () {
    return WF_LOCATION.latitude;
  },

  wf_js_location_longitude__deps: ['$WF_LOCATION'],
  wf_js_location_longitude: function () {
    return WF_LOCATION.longitude;
  },
});
