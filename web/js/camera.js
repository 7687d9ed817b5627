// The rear camera for WebCamera. States match WebCamera.cpp: 0 missing, 1 asking,
// 2 granted (a stream is playing), 3 refused.
mergeInto(LibraryManager.library, {
  $WF_CAMERA: {
    state: 0,
    stream: null,
    video: null,
    canvas: null,
    context: null,
    fresh: false,     // a video frame has arrived since the last copy
    lastTime: -1,     // the video time of the last copy
    generation: 0,    // bumped by stop, so that a late answer of getUserMedia is dropped

    notice: function (text) {
      var notice = window.wayfable && window.wayfable.notice;
      if (notice) notice('camera', text);
    },

    // Marks each new video frame. requestVideoFrameCallback fires once per presented frame,
    // but only while the browser composites the page: a page that draws nothing (the app
    // idles, or holds still) gets none for a video kept out of sight, so a ticker also
    // looks at the playing time, about as often as a camera gives frames, and wakes the app
    // when it moved.
    watchFrames: function (video) {
      var wake = function () {
        if (Module['wfWake'] && Module['wfFollowCamera'] !== false) Module['wfWake']();
      };
      if (typeof video.requestVideoFrameCallback === 'function') {
        var onFrame = function () {
          if (WF_CAMERA.video !== video) return;
          WF_CAMERA.fresh = true;
          wake();
          video.requestVideoFrameCallback(onFrame);
        };
        video.requestVideoFrameCallback(onFrame);
      }
      var seen = -1;
      var ticker = setInterval(function () {
        if (WF_CAMERA.video !== video) {
          clearInterval(ticker);
          return;
        }
        if (video.currentTime !== seen) {
          seen = video.currentTime;
          wake();
        }
      }, 33);
    },

    play: function (stream) {
      WF_CAMERA.stream = stream;
      var video = document.createElement('video');
      video.muted = true;
      video.playsInline = true;
      video.setAttribute('playsinline', '');
      video.setAttribute('aria-hidden', 'true');
      // Safari plays a video only while it is in the document; kept out of sight.
      video.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;opacity:0;pointer-events:none';
      video.srcObject = stream;
      document.body.appendChild(video);
      WF_CAMERA.video = video;
      WF_CAMERA.fresh = false;
      WF_CAMERA.lastTime = -1;
      WF_CAMERA.watchFrames(video);
      var played = video.play();
      if (played && played.catch) {
        played.catch(function (error) {
          console.warn('[warning] The camera picture does not play: ' + (error && error.message));
        });
      }
      stream.getVideoTracks().forEach(function (track) {
        // The user revoked the camera, or another app took it.
        track.addEventListener('ended', function () {
          if (WF_CAMERA.stream === stream) {
            WF_CAMERA.release();
            WF_CAMERA.state = 0;
          }
        });
      });
      WF_CAMERA.state = 2;
    },

    release: function () {
      if (WF_CAMERA.stream) {
        WF_CAMERA.stream.getTracks().forEach(function (track) { track.stop(); });
      }
      if (WF_CAMERA.video) {
        WF_CAMERA.video.srcObject = null;
        WF_CAMERA.video.remove();
      }
      WF_CAMERA.stream = null;
      WF_CAMERA.video = null;
      WF_CAMERA.fresh = false;
    },
  },

  wf_js_camera_state__deps: ['$WF_CAMERA'],
  wf_js_camera_state: function () {
    return WF_CAMERA.state;
  },

  wf_js_camera_request__deps: ['$WF_CAMERA'],
  wf_js_camera_request: function () {
    if (WF_CAMERA.state === 1 || WF_CAMERA.state === 2) return;
    var media = navigator.mediaDevices;
    if (!media || typeof media.getUserMedia !== 'function') {
      console.warn('[warning] No camera: getUserMedia is missing (not a secure context?)');
      WF_CAMERA.notice(window.isSecureContext
        ? 'This browser gives Way Fable no camera. Open the page in a current Chrome, Firefox or Safari to see the characters in the camera picture.'
        : 'The camera works only over a secure connection. Open Way Fable at its https address to see the characters in the camera picture.');
      return;
    }
    WF_CAMERA.state = 1;
    var generation = ++WF_CAMERA.generation;
    media.getUserMedia({
      audio: false,
      // "ideal", not "exact": a laptop with only a front camera still shows a picture.
      video: { facingMode: { ideal: 'environment' }, width: { ideal: 1280 }, height: { ideal: 720 } },
    }).then(function (stream) {
      if (generation !== WF_CAMERA.generation) {
        stream.getTracks().forEach(function (track) { track.stop(); });
        return;
      }
      WF_CAMERA.play(stream);
      if (window.wayfable && window.wayfable.clearNotice) window.wayfable.clearNotice('camera');
      if (Module['wfWake']) Module['wfWake']();
    }, function (error) {
      if (generation !== WF_CAMERA.generation) return;
      if (Module['wfWake']) Module['wfWake']();
      var name = error && error.name;
      console.warn('[warning] Camera not opened: ' + name + ': ' + (error && error.message));
      if (name === 'NotAllowedError' || name === 'PermissionDeniedError' || name === 'SecurityError') {
        WF_CAMERA.state = 3;
        WF_CAMERA.notice(null);
      } else {
        // No camera, or one in use by another app: not a refusal; a later request retries.
        WF_CAMERA.state = 0;
        WF_CAMERA.notice(name === 'NotFoundError' || name === 'OverconstrainedError'
          ? 'This device has no camera that Way Fable can use; the story shows without the camera picture.'
          : 'The camera could not be opened (another app may be using it). Close that app and try again.');
      }
    });
  },

  wf_js_camera_stop__deps: ['$WF_CAMERA'],
  wf_js_camera_stop: function () {
    WF_CAMERA.generation++;
    WF_CAMERA.release();
    if (WF_CAMERA.state !== 3) WF_CAMERA.state = 0;
  },

  wf_js_camera_next__deps: ['$WF_CAMERA'],
  wf_js_camera_next: function (maxSide, widthOut, heightOut) {
    var video = WF_CAMERA.video;
    if (!video || video.readyState < 2 || !video.videoWidth || !video.videoHeight) return 0;
    // A changed playing time means a new frame too, where frame callbacks are missing or
    // held back (see watchFrames).
    if (video.currentTime !== WF_CAMERA.lastTime) WF_CAMERA.fresh = true;
    if (!WF_CAMERA.fresh) return 0;
    var scale = Math.min(1, maxSide / Math.max(video.videoWidth, video.videoHeight));
    HEAP32[widthOut >> 2] = Math.max(1, Math.round(video.videoWidth * scale));
    HEAP32[heightOut >> 2] = Math.max(1, Math.round(video.videoHeight * scale));
    return 1;
  },

  wf_js_camera_copy__deps: ['$WF_CAMERA'],
  wf_js_camera_copy: function (out, width, height) {
    var video = WF_CAMERA.video;
    if (!video) return 0;
    var canvas = WF_CAMERA.canvas;
    if (!canvas) {
      canvas = WF_CAMERA.canvas = typeof OffscreenCanvas !== 'undefined'
        ? new OffscreenCanvas(width, height) : document.createElement('canvas');
    }
    if (canvas.width !== width || canvas.height !== height || !WF_CAMERA.context) {
      canvas.width = width;
      canvas.height = height;
      WF_CAMERA.context = canvas.getContext('2d', { willReadFrequently: true });
    }
    var context = WF_CAMERA.context;
    if (!context) return 0;
    // Drawn upside down, so that the rows read back bottom row first, as pictures are held.
    context.setTransform(1, 0, 0, -1, 0, height);
    context.drawImage(video, 0, 0, width, height);
    var pixels = context.getImageData(0, 0, width, height).data;
    HEAPU8.set(pixels, out);
    WF_CAMERA.fresh = false;
    WF_CAMERA.lastTime = video.currentTime;
    return 1;
  },
});
