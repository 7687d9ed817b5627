// The web host's side in the page: the address's options, the page's hooks (banners, the
// first frame), and pointer events of the canvas handed to the app.
mergeInto(LibraryManager.library, {
  // A query parameter of the page's address as a malloc'd UTF-8 string (the caller frees
  // it), or null when the address has none.
  wf_js_host_query: function (namePtr) {
    var value = new URLSearchParams(window.location.search).get(UTF8ToString(namePtr));
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var ptr = _malloc(size);
    stringToUTF8(value, ptr, size);
    return ptr;
  },

  // The canvas's pixels per CSS pixel and the safe area's insets (top, right, bottom, left)
  // in CSS pixels, as five floats at `out`. The insets are the page's env(safe-area-inset-*)
  // read from a probe element, or `?insets=T,R,B,L` (tests, where no browser has a notch),
  // which the probe then takes too so that the banners keep to the same area.
  wf_js_host_metrics: function (out) {
    var canvas = Module['canvas'];
    var box = canvas.getBoundingClientRect();
    var unit = box.width > 0 ? canvas.width / box.width : (window.devicePixelRatio || 1);
    var probe = document.getElementById('safe-area');
    if (Module.wfInsets === undefined) {
      Module.wfInsets = null;
      var given = /^(\d{1,3}),(\d{1,3}),(\d{1,3}),(\d{1,3})$/.exec(new URLSearchParams(window.location.search).get('insets') || '');
      if (given) {
        Module.wfInsets = given.slice(1, 5).map(Number);
        if (probe) {
          ['top', 'right', 'bottom', 'left'].forEach(function (side, i) { probe.style[side] = Module.wfInsets[i] + 'px'; });
        }
      }
    }
    var insets = Module.wfInsets;
    if (!insets && probe) {
      var r = probe.getBoundingClientRect();
      insets = [r.top, window.innerWidth - r.right, window.innerHeight - r.bottom, r.left];
    }
    insets = insets || [0, 0, 0, 0];
    var at = out >> 2;
    HEAPF32[at] = unit;
    for (var i = 0; i < 4; ++i) HEAPF32[at + 1 + i] = Math.max(0, insets[i] || 0);
  },

  // Runs wf_web_continue_start in a task of its own: a message to the page itself, which
  // comes after what the browser has queued (input, a paint) and, unlike a timer, is
  // neither clamped nor held back in a tab in the background.
  wf_js_host_next_task: function () {
    var channel = Module.wfNextTask;
    if (!channel) {
      channel = Module.wfNextTask = new MessageChannel();
      channel.port1.onmessage = function () { _wf_web_continue_start(); };
    }
    channel.port2.postMessage(0);
  },

  wf_js_host_first_frame: function () {
    if (window.wayfable && window.wayfable.firstFrame) window.wayfable.firstFrame();
  },

  wf_js_host_notice: function (kindPtr, textPtr) {
    var text = UTF8ToString(textPtr);
    if (window.wayfable && window.wayfable.notice) {
      window.wayfable.notice(UTF8ToString(kindPtr), text || null);
    }
  },

  // Whether a camera frame wakes the app's loop (see wf_web_wake): not while the app holds
  // its picture still.
  wf_js_host_follow_camera: function (follow) {
    Module['wfFollowCamera'] = follow !== 0;
  },

  // Pointer events of the canvas: every finger (or the mouse) by its pointer id. The
  // canvas captures a pointer that goes down on it, so its lift is seen even off the canvas.
  // The page's other events wake the app's loop, which sleeps while nothing runs:
  // Module.wfWake() is there for the page's device scripts (position, compass, camera).
  wf_js_host_listen: function () {
    var canvas = Module['canvas'];
    var wake = function () { _wf_web_wake(); };
    Module['wfWake'] = wake;
    ['resize', 'orientationchange'].forEach(function (type) { window.addEventListener(type, wake); });
    // Keys, and the accessibility mirror's presses and choices (its elements are in the page).
    ['keydown', 'keyup', 'click', 'change'].forEach(function (type) { document.addEventListener(type, wake, true); });
    function send(kind, e) {
      var r = canvas.getBoundingClientRect();
      _wf_web_pointer(kind, e.pointerId, e.clientX - r.left, e.clientY - r.top);
      e.preventDefault();
    }
    canvas.addEventListener('pointerdown', function (e) {
      if (e.button !== undefined && e.button > 0) return; // only the main button is a finger
      try { canvas.setPointerCapture(e.pointerId); } catch (err) {}
      send(0, e);
    });
    canvas.addEventListener('pointermove', function (e) {
      if (e.buttons === 0 && e.pointerType === 'mouse') return; // a hovering mouse is no finger
      send(1, e);
    });
    canvas.addEventListener('pointerup', function (e) { send(2, e); });
    canvas.addEventListener('pointercancel', function (e) { send(3, e); });
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  },
});
