// The browser's AR session for WebXREngine (web/devices/WebXREngine.cpp): whether the browser
// offers immersive-ar (asked before main runs), the session's request (from a touch when
// the browser wants one), its layer on the app's WebGL2 context, and for every XR frame
// what the session reports, pushed into C++ through the wf_web_xr_* functions; the last
// of them hands the frame to the host, which steps the app and draws into the layer.
mergeInto(LibraryManager.library, {
  $WF_XR__deps: ['$GL'],
  $WF_XR__postset: 'WF_XR.probe();',
  $WF_XR: {
    supported: false,
    session: null,
    started: false,       // the C++ side was told that the session runs
    space: null,          // the "local" reference space: where the phone was at the start
    viewerSpace: null,
    hitSource: null,
    lightProbe: null,
    features: 0,          // what the session enabled, as WebXREngine's feature bits
    requesting: false,
    endWhenStarted: false,
    waiting: null,        // the listener that asks again at the next touch
    depth: [0.1, 1000],
    images: [],           // pictures to track, in the C++ side's order
    sessionImages: null,  // for the running session: C++ index of each tracked picture
    planeIds: null,       // XRPlane -> id
    nextPlaneId: 1,
    tooLarge: false,
    framebuffer: null,
    framebufferName: 0,
    viewport: [0, 0, 0, 0],
    overlay: null,
    noticesHome: null,
    kMaxPolygonPoints: 1024,

    // Asks once, before main, whether immersive-ar sessions are offered; the host picks
    // its AR engine from the answer. A browser that never answers does not hold the app.
    probe: function () {
      var xr = navigator.xr;
      if (!xr || typeof xr.isSessionSupported !== 'function') return;
      if (new URLSearchParams(window.location.search).get('ar') === 'simulated') return;
      addOnPreRun(function () {
        addRunDependency('wf-xr-probe');
        var done = false;
        var finish = function (supported) {
          if (done) return;
          done = true;
          WF_XR.supported = supported === true;
          removeRunDependency('wf-xr-probe');
        };
        setTimeout(function () { finish(false); }, 3000);
        try {
          xr.isSessionSupported('immersive-ar').then(finish, function () { finish(false); });
        } catch (error) {
          finish(false);
        }
      });
    },

    withText: function (text, fn) {
      var size = lengthBytesUTF8(text) + 1;
      var ptr = _malloc(size);
      stringToUTF8(text, ptr, size);
      try {
        fn(ptr);
      } finally {
        _free(ptr);
      }
    },

    failed: function (message, waitingForTouch) {
      WF_XR.withText(message, function (ptr) {
        _wf_web_xr_session_failed(ptr, waitingForTouch ? 1 : 0);
      });
      if (Module['wfWake']) Module['wfWake']();
    },

    // A banner of the page: "ar" for the touch that starts AR, "camera" for a refusal.
    notice: function (kind, text) {
      var notice = window.wayfable && window.wayfable.notice;
      if (notice) notice(kind, text);
    },

    clearNotice: function (kind) {
      var clear = window.wayfable && window.wayfable.clearNotice;
      if (clear) clear(kind);
    },

    // The element shown over the camera picture while AR runs: the page's notices move
    // into it, and touches on it are the app's touches.
    overlayElement: function () {
      if (WF_XR.overlay) return WF_XR.overlay;
      var div = document.createElement('div');
      div.id = 'wf-xr-overlay';
      div.style.cssText = 'position:fixed;left:0;top:0;width:100%;height:100%;' +
        'pointer-events:none;touch-action:none;z-index:5';
      var send = function (kind, e) {
        var canvas = Module['canvas'];
        if (!WF_XR.started || !canvas || typeof _wf_web_pointer !== 'function') return;
        // The host maps canvas CSS pixels onto the app's screen, which during AR is the
        // session's view: the same share of the overlay is the same share of the canvas.
        var o = div.getBoundingClientRect();
        var c = canvas.getBoundingClientRect();
        var x = (e.clientX - o.left) / Math.max(o.width, 1) * c.width;
        var y = (e.clientY - o.top) / Math.max(o.height, 1) * c.height;
        _wf_web_pointer(kind, e.pointerId, x, y);
        e.preventDefault();
      };
      // Only fingers that went down on the overlay itself, not on a notice's buttons.
      var fingers = new Set();
      var lift = function (kind, e) {
        if (!fingers.delete(e.pointerId)) return;
        send(kind, e);
      };
      div.addEventListener('pointerdown', function (e) {
        if (e.target !== div) return;
        fingers.add(e.pointerId);
        try { div.setPointerCapture(e.pointerId); } catch (err) {}
        send(0, e);
      });
      div.addEventListener('pointermove', function (e) {
        if (fingers.has(e.pointerId)) send(1, e);
      });
      div.addEventListener('pointerup', function (e) { lift(2, e); });
      div.addEventListener('pointercancel', function (e) { lift(3, e); });
      // Touches on the overlay are the page's, not the session's select actions.
      div.addEventListener('beforexrselect', function (e) { e.preventDefault(); });
      document.body.appendChild(div);
      WF_XR.overlay = div;
      return div;
    },

    showOverlay: function (shown) {
      var div = WF_XR.overlay;
      if (!div) return;
      div.style.pointerEvents = shown ? 'auto' : 'none';
      var notices = document.getElementById('notices');
      if (shown && notices && notices.parentNode !== div) {
        WF_XR.noticesHome = notices.parentNode;
        div.appendChild(notices);
      } else if (!shown && notices && WF_XR.noticesHome && notices.parentNode === div) {
        WF_XR.noticesHome.appendChild(notices);
        WF_XR.noticesHome = null;
      }
    },

    stopWaiting: function () {
      if (!WF_XR.waiting) return;
      window.removeEventListener('pointerup', WF_XR.waiting, true);
      window.removeEventListener('touchend', WF_XR.waiting, true);
      WF_XR.waiting = null;
    },

    // Browsers start AR only from a touch (transient user activation): ask again then.
    waitForTouch: function () {
      WF_XR.stopWaiting();
      var onTouch = function () {
        WF_XR.stopWaiting();
        WF_XR.request();
      };
      WF_XR.waiting = onTouch;
      window.addEventListener('pointerup', onTouch, true);
      window.addEventListener('touchend', onTouch, true);
      WF_XR.notice('ar', 'Touch the screen to start the AR camera.');
    },

    request: function () {
      var xr = navigator.xr;
      if (WF_XR.session || WF_XR.requesting) return;
      if (!xr || typeof xr.requestSession !== 'function') {
        WF_XR.failed('this browser has no WebXR', false);
        return;
      }
      WF_XR.requesting = true;
      var images = WF_XR.images.slice();
      var start = function () {
        var init = {
          requiredFeatures: ['local'],
          optionalFeatures: ['hit-test', 'plane-detection', 'light-estimation', 'image-tracking',
                             'dom-overlay'],
          domOverlay: { root: WF_XR.overlayElement() },
        };
        var tracked = [];
        var index = [];
        images.forEach(function (image, i) {
          if (!image.bitmap) return;
          tracked.push({ image: image.bitmap, widthInMeters: image.widthInMeters });
          index.push(i);
        });
        if (tracked.length) init.trackedImages = tracked;
        xr.requestSession('immersive-ar', init).then(function (session) {
          WF_XR.requesting = false;
          WF_XR.begin(session, tracked.length ? index : null);
        }, function (error) {
          WF_XR.requesting = false;
          var name = error && error.name;
          var message = (error && error.message) || String(error);
          if (WF_XR.endWhenStarted) {
            WF_XR.endWhenStarted = false;
            _wf_web_xr_session_ended();
          } else if (name === 'SecurityError') {
            WF_XR.waitForTouch();
            WF_XR.failed(message, true);
          } else {
            if (name === 'NotAllowedError') {
              WF_XR.notice('camera', 'AR needs the camera: allow it for this site in the browser\'s settings.');
            }
            WF_XR.failed(message, false);
          }
        });
      };
      // Pictures become bitmaps in the background; once they are, the request goes out at
      // once, inside the touch that allowed it.
      var pending = images.filter(function (image) { return !image.settled; });
      if (pending.length === 0) {
        start();
      } else {
        Promise.all(pending.map(function (image) { return image.ready; })).then(start);
      }
    },

    begin: function (session, sessionImages) {
      WF_XR.session = session;
      WF_XR.sessionImages = sessionImages;
      WF_XR.planeIds = new Map();
      WF_XR.nextPlaneId = 1;
      session.addEventListener('end', WF_XR.onEnd);
      if (WF_XR.endWhenStarted) {
        // The app left AR while the browser was still answering.
        WF_XR.endWhenStarted = false;
        session.end();
        _wf_web_xr_session_ended();
        return;
      }
      WF_XR.failedParts = {};
      var enabled = Array.isArray(session.enabledFeatures) ? session.enabledFeatures : null;
      var offered = function (feature, fallback) {
        return enabled ? enabled.indexOf(feature) >= 0 : fallback;
      };
      var features = 0;
      var fail = function (error) {
        if (WF_XR.session !== session) return;
        WF_XR.failed('the AR session could not be set up: ' +
                     ((error && error.message) || String(error)), false);
        session.end();
      };
      var gl = GL.currentContext ? GL.currentContext.GLctx : Module['ctx'];
      if (!gl) {
        fail(new Error('the app has no WebGL context'));
        return;
      }
      var compatible = typeof gl.makeXRCompatible === 'function' ? gl.makeXRCompatible()
                                                                 : Promise.resolve();
      compatible.then(function () {
        // The app draws into its own framebuffers and copies the frame in: the layer needs
        // neither depth nor multisampling, and its alpha lets the camera picture through.
        var layer = new XRWebGLLayer(session, gl, { alpha: true, antialias: false, depth: false });
        session.updateRenderState({
          baseLayer: layer, depthNear: WF_XR.depth[0], depthFar: WF_XR.depth[1],
        });
        return session.requestReferenceSpace('local');
      }).then(function (space) {
        WF_XR.space = space;
        var steps = [];
        if (typeof session.requestHitTestSource === 'function' && offered('hit-test', true)) {
          steps.push(session.requestReferenceSpace('viewer').then(function (viewer) {
            WF_XR.viewerSpace = viewer;
            return session.requestHitTestSource({ space: viewer });
          }).then(function (source) {
            WF_XR.hitSource = source;
            features |= 1;
          }, function () {}));
        }
        if (offered('plane-detection', typeof window.XRPlane !== 'undefined')) features |= 2;
        if (typeof session.requestLightProbe === 'function' &&
            offered('light-estimation', true)) {
          steps.push(session.requestLightProbe().then(function (probe) {
            WF_XR.lightProbe = probe;
            features |= 4;
          }, function () {}));
        }
        if (sessionImages && offered('image-tracking', true) &&
            typeof session.getTrackedImageScores === 'function') {
          features |= 8;
          steps.push(session.getTrackedImageScores().then(function (scores) {
            scores.forEach(function (score, i) {
              if (score === 'untrackable') _wf_web_xr_image_untrackable(sessionImages[i]);
            });
          }, function () {}));
        }
        if (session.domOverlayState || offered('dom-overlay', false)) features |= 16;
        return Promise.all(steps);
      }).then(function () {
        if (WF_XR.session !== session) return;
        WF_XR.features = features;
        WF_XR.started = true;
        WF_XR.clearNotice('ar');
        WF_XR.showOverlay(true);
        _wf_web_xr_session_started(features);
        session.requestAnimationFrame(WF_XR.onFrame);
      }).catch(fail);
    },

    onEnd: function (event) {
      if (event && event.session && event.session !== WF_XR.session) return;
      var started = WF_XR.started;
      WF_XR.showOverlay(false);
      WF_XR.release();
      WF_XR.session = null;
      WF_XR.started = false;
      WF_XR.space = WF_XR.viewerSpace = WF_XR.hitSource = WF_XR.lightProbe = null;
      WF_XR.sessionImages = null;
      WF_XR.planeIds = null;
      WF_XR.features = 0;
      if (started) _wf_web_xr_session_ended();
    },

    // Emscripten's GL calls name framebuffers by number: the layer's gets one.
    register: function (framebuffer) {
      if (!framebuffer) return 0;
      if (framebuffer !== WF_XR.framebuffer) {
        WF_XR.release();
        var name = GL.getNewId(GL.framebuffers);
        framebuffer.name = name;
        GL.framebuffers[name] = framebuffer;
        WF_XR.framebuffer = framebuffer;
        WF_XR.framebufferName = name;
      }
      return WF_XR.framebufferName;
    },

    release: function () {
      if (WF_XR.framebufferName) GL.framebuffers[WF_XR.framebufferName] = null;
      WF_XR.framebuffer = null;
      WF_XR.framebufferName = 0;
    },

    // A pose into the scratch buffer at `ptr`: position x y z, orientation x y z w.
    writePose: function (ptr, transform) {
      var f = ptr >> 2;
      var p = transform.position;
      var o = transform.orientation;
      HEAPF32[f] = p.x;
      HEAPF32[f + 1] = p.y;
      HEAPF32[f + 2] = p.z;
      HEAPF32[f + 3] = o.x;
      HEAPF32[f + 4] = o.y;
      HEAPF32[f + 5] = o.z;
      HEAPF32[f + 6] = o.w;
    },

    onFrame: function (time, frame) {
      var session = frame.session;
      if (session !== WF_XR.session) return;
      session.requestAnimationFrame(WF_XR.onFrame);
      WF_XR.push(time, frame);
    },

    // One part of a frame's data; a part the browser fails on is left out of this frame
    // (said once), and the frame goes on without it.
    part: function (what, fn) {
      try {
        fn();
      } catch (error) {
        WF_XR.failedParts = WF_XR.failedParts || {};
        if (!WF_XR.failedParts[what]) {
          WF_XR.failedParts[what] = true;
          console.error('[error] The AR session\'s ' + what + ' could not be read: ' +
                        ((error && error.message) || error));
        }
      }
    },

    push: function (time, frame) {
      var space = WF_XR.space;
      var features = WF_XR.features;
      var ptr;
      var view = null;
      _wf_web_xr_frame_begin(time);

      WF_XR.part('camera pose', function () {
        var pose = frame.getViewerPose(space);
        view = pose && pose.views && pose.views.length ? pose.views[0] : null;
        if (view) {
          ptr = _wf_web_xr_scratch(23);
          WF_XR.writePose(ptr, view.transform);
          HEAPF32.set(view.projectionMatrix, (ptr >> 2) + 7);
          _wf_web_xr_view(ptr);
        }
      });

      var planes = features & 2 ? frame.detectedPlanes : null;
      if (planes) WF_XR.part('planes', function () {
        planes.forEach(function (plane) {
          var planePose = frame.getPose(plane.planeSpace, space);
          var polygon = plane.polygon || [];
          if (!planePose) return;
          if (polygon.length > WF_XR.kMaxPolygonPoints) {
            if (!WF_XR.tooLarge) {
              WF_XR.tooLarge = true;
              console.warn('[warning] A detected plane has an outline of ' + polygon.length +
                           ' points; planes of more than ' + WF_XR.kMaxPolygonPoints +
                           ' are left out');
            }
            return;
          }
          var id = WF_XR.planeIds.get(plane);
          if (!id) {
            id = WF_XR.nextPlaneId++;
            WF_XR.planeIds.set(plane, id);
          }
          ptr = _wf_web_xr_scratch(7 + 2 * polygon.length);
          WF_XR.writePose(ptr, planePose.transform);
          var f = (ptr >> 2) + 7;
          for (var i = 0; i < polygon.length; ++i) {
            HEAPF32[f + 2 * i] = polygon[i].x;
            HEAPF32[f + 2 * i + 1] = polygon[i].z;
          }
          var orientation = plane.orientation === 'horizontal' ? 1
                          : plane.orientation === 'vertical' ? 2 : 0;
          _wf_web_xr_plane(id, orientation, ptr, polygon.length);
        });
        // All of them came: a plane not among them is lost.
        _wf_web_xr_planes_reported();
      });

      if (WF_XR.hitSource) WF_XR.part('hit test', function () {
        var hits = frame.getHitTestResults(WF_XR.hitSource);
        var hitPose = hits && hits.length ? hits[0].getPose(space) : null;
        if (hitPose) {
          ptr = _wf_web_xr_scratch(7);
          WF_XR.writePose(ptr, hitPose.transform);
          _wf_web_xr_hit(ptr);
        }
      });

      if (WF_XR.lightProbe) WF_XR.part('light estimate', function () {
        var estimate = frame.getLightEstimate(WF_XR.lightProbe);
        if (estimate) {
          var sh = estimate.sphericalHarmonicsCoefficients;
          var withSh = sh && sh.length >= 27;
          var intensity = estimate.primaryLightIntensity || { x: 0, y: 0, z: 0 };
          ptr = _wf_web_xr_scratch(30);
          HEAPF32[ptr >> 2] = intensity.x;
          HEAPF32[(ptr >> 2) + 1] = intensity.y;
          HEAPF32[(ptr >> 2) + 2] = intensity.z;
          if (withSh) HEAPF32.set(sh.subarray(0, 27), (ptr >> 2) + 3);
          _wf_web_xr_light(ptr, withSh ? 1 : 0);
        }
      });

      if (features & 8 && WF_XR.sessionImages) WF_XR.part('tracked pictures', function () {
        frame.getImageTrackingResults().forEach(function (result) {
          var index = WF_XR.sessionImages[result.index];
          var imagePose = index === undefined ? null : frame.getPose(result.imageSpace, space);
          if (!imagePose) return;
          ptr = _wf_web_xr_scratch(7);
          WF_XR.writePose(ptr, imagePose.transform);
          _wf_web_xr_image(index, ptr, result.measuredWidthInMeters || 0,
                           result.trackingState === 'tracked' ? 1 : 0);
        });
      });

      var name = 0;
      WF_XR.part('layer', function () {
        var layer = frame.session.renderState.baseLayer;
        name = layer ? WF_XR.register(layer.framebuffer) : 0;
        var vp = layer && view ? layer.getViewport(view) : null;
        if (vp) WF_XR.viewport = [vp.x, vp.y, vp.width, vp.height];
      });
      // The app's frame: it steps and draws even when a part of the data was missing.
      var v = WF_XR.viewport;
      _wf_web_xr_frame(name, v[0], v[1], v[2], v[3]);
    },
  },

  wf_js_xr_supported__deps: ['$WF_XR'],
  wf_js_xr_supported: function () {
    return WF_XR.supported ? 1 : 0;
  },

  wf_js_xr_images_clear__deps: ['$WF_XR'],
  wf_js_xr_images_clear: function () {
    WF_XR.images = [];
  },

  // One picture to track: RGB bytes (rows from the bottom up when encoding is 2), made
  // into a bitmap now so that a request from a touch need not wait for it.
  wf_js_xr_image_add__deps: ['$WF_XR'],
  wf_js_xr_image_add: function (namePtr, width, height, dataPtr, encoding, widthInMeters) {
    var name = UTF8ToString(namePtr);
    var rgba = new Uint8ClampedArray(width * height * 4);
    var bottomUp = encoding === 2;
    for (var row = 0; row < height; ++row) {
      var from = dataPtr + (bottomUp ? height - 1 - row : row) * width * 3;
      var to = row * width * 4;
      for (var x = 0; x < width; ++x) {
        rgba[to + 4 * x] = HEAPU8[from + 3 * x];
        rgba[to + 4 * x + 1] = HEAPU8[from + 3 * x + 1];
        rgba[to + 4 * x + 2] = HEAPU8[from + 3 * x + 2];
        rgba[to + 4 * x + 3] = 255;
      }
    }
    var image = { name: name, widthInMeters: widthInMeters, bitmap: null, settled: false };
    var settle = function () { image.settled = true; };
    if (typeof createImageBitmap === 'function' && typeof ImageData === 'function') {
      image.ready = createImageBitmap(new ImageData(rgba, width, height)).then(function (bitmap) {
        image.bitmap = bitmap;
        settle();
      }, function (error) {
        console.warn('[warning] The picture "' + name + '" cannot be tracked: ' +
                     ((error && error.message) || error));
        settle();
      });
    } else {
      settle();
      image.ready = Promise.resolve();
    }
    WF_XR.images.push(image);
  },

  wf_js_xr_request_session__deps: ['$WF_XR'],
  wf_js_xr_request_session: function (depthNear, depthFar) {
    WF_XR.depth = [depthNear, depthFar];
    WF_XR.request();
  },

  wf_js_xr_end_session__deps: ['$WF_XR'],
  wf_js_xr_end_session: function () {
    if (WF_XR.session) {
      WF_XR.session.end();
    } else if (WF_XR.requesting) {
      WF_XR.endWhenStarted = true;
    } else if (WF_XR.waiting) {
      WF_XR.stopWaiting();
      WF_XR.clearNotice('ar');
      _wf_web_xr_session_ended();
    }
  },
});
