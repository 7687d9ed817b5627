// Starts Way Fable in the page. It checks that the browser can draw the app (WebGL2),
// once the loading screen is painted downloads wayfable.wasm (compiling it as it comes)
// and wayfable.data itself so that the progress bar shows real figures, defines the global
// Module that wayfable.js reads, and gives the app's web backends their page hooks in
// window.wayfable (banners, offering a file, the first frame).
(function () {
  'use strict';

  const WASM = 'wayfable.wasm';
  const DATA = 'wayfable.data';
  const SCRIPT = 'wayfable.js';
  // The two downloads' sizes as the build made them (it fills them in): a server that sends
  // them compressed states only the compressed length.
  const SIZES = __WF_SIZES__;
  const MB = 1024 * 1024;

  const params = new URLSearchParams(window.location.search);
  const wayfable = (window.wayfable = window.wayfable || {});
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const progressBox = document.getElementById('progress');
  const progressBar = document.getElementById('progress-bar');
  const statusLine = document.getElementById('status');
  const noticeList = document.getElementById('notices');

  wayfable.startedAt = performance.now();
  wayfable.firstFrameAt = null;
  // Bytes of the two big files, for the bar and for tests: {files: {name: {loaded, total}}}.
  wayfable.progress = { loaded: 0, total: 0, done: false, files: {} };

  // ---------------------------------------------------------------- notices
  // A banner per kind, replaced when the same kind speaks again. Each says what went
  // wrong and what the user can do; the texts of the backends win over these defaults.
  const DEFAULT_TEXTS = {
    location:
      "Location is blocked for this site. Allow it in the browser's site settings to see the stories nearest you.",
    camera:
      "The camera is blocked for this site. Allow it in the browser's site settings to see the story's characters in the camera picture.",
    webgl:
      'This browser cannot draw Way Fable: it needs WebGL2. Update the browser or open this page in a current Chrome, Firefox or Safari, with hardware acceleration turned on in its settings.',
    storage:
      'This browser does not keep Way Fable\'s files (private browsing, or no space left). Your language and photos are forgotten when the page closes; open it in a normal window to keep them.',
    offline:
      'Way Fable could not download its files and has not kept them on this phone yet. Connect to the internet and try again.',
    update: 'A new version of Way Fable is ready. It starts the next time you open the app.',
    error: 'Way Fable stopped because of an error. Reload the page to start it again.',
  };
  // Kinds whose remedy ends in reloading the page (after a settings change, a connection).
  const RETRY_KINDS = { location: 'Try again', camera: 'Try again', offline: 'Try again', update: 'Reload', error: 'Reload' };

  function reload() {
    window.location.reload();
  }

  function removeNotice(kind) {
    if (wayfable.banners) return wayfable.banners.remove(kind); // the app's, once it runs
    const old = noticeList.querySelector(`.notice[data-kind="${CSS.escape(kind)}"]`);
    if (old) {
      if (old._release) old._release();
      old.remove();
    }
  }

  // Makes a banner's element (web/js/banners.js makes the app's the same way): its text,
  // the link's label, the retry and close controls' names through `translate`, each
  // keeping its English in data-english so that it can be translated again; a banner that
  // leaves by itself is a status, the others alerts.
  function buildNotice(kind, text, options, retryLabel, onRetry, translate, leaving, onClose) {
    const box = document.createElement('div');
    box.className = 'notice';
    box.dataset.kind = kind;
    box.dataset.english = text;
    box.setAttribute('role', leaving ? 'status' : 'alert');
    const p = document.createElement('p');
    p.textContent = translate(text); // never markup: texts come from the app and from errors
    box.appendChild(p);
    const actions = document.createElement('div');
    actions.className = 'actions';
    box.appendChild(actions);
    if (options.link) {
      const a = document.createElement('a');
      a.href = options.link.href;
      if (options.link.download) a.download = options.link.download;
      a.dataset.english = options.link.label;
      a.textContent = translate(options.link.label);
      actions.appendChild(a);
    }
    if (retryLabel) {
      const retry = document.createElement('button');
      retry.type = 'button';
      retry.dataset.english = retryLabel;
      retry.textContent = translate(retryLabel);
      retry.addEventListener('click', onRetry);
      actions.appendChild(retry);
    }
    if (kind !== 'webgl') {
      const close = document.createElement('button');
      close.type = 'button';
      close.className = 'dismiss';
      close.dataset.english = 'Close';
      close.setAttribute('aria-label', translate('Close'));
      close.textContent = '\u00d7';
      close.addEventListener('click', onClose);
      box.appendChild(close);
    }
    box._release = options.release;
    return box;
  }
  wayfable.buildNotice = buildNotice;

  // notice(kind, text, options): options.link = {href, download, label}, options.release
  // runs when the banner goes (to free an object URL).
  function notice(kind, text, options) {
    kind = String(kind || 'error');
    text = String(text || DEFAULT_TEXTS[kind] || DEFAULT_TEXTS.error);
    options = options || {};
    if (wayfable.banners) {
      // Once the app runs its banners speak its language and keep clear of its controls.
      const shown = wayfable.banners.show(kind, text, options, RETRY_KINDS[kind], reload);
      console.info(`[notice] ${kind}: ${text}`);
      stopLoadingOn(kind);
      return shown;
    }
    removeNotice(kind);
    const box = buildNotice(kind, text, options, RETRY_KINDS[kind], reload, (t) => t,
                            kind === 'photo' || kind === 'update', () => removeNotice(kind));
    noticeList.appendChild(box);
    console.info(`[notice] ${kind}: ${text}`);
    stopLoadingOn(kind);
    return box;
  }
  // Before the first frame, a fatal banner also ends the "loading" message.
  function stopLoadingOn(kind) {
    if (wayfable.firstFrameAt === null && (kind === 'webgl' || kind === 'error')) {
      stopLoading(kind === 'webgl' ? 'This browser cannot draw Way Fable.' : 'Way Fable could not start.');
    }
  }
  wayfable.notice = notice;
  wayfable.clearNotice = removeNotice;

  // ---------------------------------------------------------------- offering a file
  const TYPES = { png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', json: 'application/json', txt: 'text/plain' };

  // A plain file name: no folders, no control characters, not empty.
  function safeFileName(name) {
    const base = String(name || '').split(/[\\/]/).pop().replace(/[\u0000-\u001f\u007f<>:"|?*]/g, '_').trim();
    return base && base !== '.' && base !== '..' ? base : 'wayfable-file';
  }

  // offerFile(name, blob): the system's share sheet with the file where the browser can
  // share files (phones), else a download with that name. `blob` may be a Blob, an
  // ArrayBuffer or a typed array (copied at once: it may be a view of the wasm heap).
  // Resolves to "shared", "downloaded" or "cancelled".
  async function offerFile(name, blob) {
    const fileName = safeFileName(name);
    const extension = (fileName.split('.').pop() || '').toLowerCase();
    const type = (blob && blob.type) || TYPES[extension] || 'application/octet-stream';
    if (!(blob instanceof Blob)) blob = new Blob([blob], { type });
    let file = null;
    try {
      file = new File([blob], fileName, { type });
    } catch (e) {
      file = null; // old browsers without the File constructor: download only
    }
    if (file && navigator.share && navigator.canShare && navigator.canShare({ files: [file] })) {
      try {
        await navigator.share({ files: [file], title: 'Way Fable' });
        return 'shared';
      } catch (e) {
        if (e && e.name === 'AbortError') {
          // The user closed the share sheet: keep the picture within reach.
          offerDownloadLink(fileName, blob, `Your photo ${fileName} was not shared.`);
          return 'cancelled';
        }
        // NotAllowedError (no recent touch) and the like: fall back to a download.
      }
    }
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = fileName;
    a.rel = 'noopener';
    a.style.display = 'none';
    document.body.appendChild(a);
    a.click();
    a.remove();
    notice('photo', `Photo saved as ${fileName} in the browser's downloads.`, {
      link: { href: url, download: fileName, label: 'Save again' },
      release: () => URL.revokeObjectURL(url),
    });
    return 'downloaded';
  }
  function offerDownloadLink(fileName, blob, text) {
    const url = URL.createObjectURL(blob);
    notice('photo', text, {
      link: { href: url, download: fileName, label: 'Download' },
      release: () => URL.revokeObjectURL(url),
    });
  }
  wayfable.offerFile = offerFile;

  // ---------------------------------------------------------------- the canvas
  // Drawn at the device's own pixels; ?screen=WxH fixes the size (deterministic tests).
  const fixedScreen = /^(\d{1,5})x(\d{1,5})$/.exec(params.get('screen') || '');
  const MAX_SIDE = 4096;
  function fitCanvas() {
    let width;
    let height;
    if (fixedScreen) {
      width = Number(fixedScreen[1]);
      height = Number(fixedScreen[2]);
    } else {
      const ratio = window.devicePixelRatio || 1;
      const box = canvas.getBoundingClientRect();
      width = Math.round(box.width * ratio);
      height = Math.round(box.height * ratio);
    }
    width = Math.min(Math.max(width, 1), MAX_SIDE);
    height = Math.min(Math.max(height, 1), MAX_SIDE);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
  }
  fitCanvas();
  if (!fixedScreen) {
    window.addEventListener('resize', fitCanvas);
    window.addEventListener('orientationchange', fitCanvas);
  }
  // A long press must not open the browser's menu over the story.
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault();
    notice('error', 'The phone took the graphics away from Way Fable (it may be short of memory). Reload the page to go on.');
  });

  // ---------------------------------------------------------------- progress
  function megabytes(bytes) {
    return (bytes / MB).toFixed(1);
  }
  function showStatus(text) {
    statusLine.textContent = text;
  }
  function updateProgress() {
    const files = Object.values(wayfable.progress.files);
    const loaded = files.reduce((sum, f) => sum + f.loaded, 0);
    const known = files.length > 0 && files.every((f) => f.total > 0);
    const total = known ? files.reduce((sum, f) => sum + Math.max(f.total, f.loaded), 0) : 0;
    wayfable.progress.loaded = loaded;
    wayfable.progress.total = total;
    if (known) {
      const percent = Math.min(100, Math.floor((loaded * 100) / total));
      progressBox.classList.remove('indeterminate');
      progressBar.style.width = `${percent}%`;
      loading.setAttribute('aria-valuenow', String(percent));
      showStatus(`Downloading ${megabytes(loaded)} of ${megabytes(total)} MB (${percent}%)`);
    } else {
      progressBox.classList.add('indeterminate');
      showStatus(`Downloading ${megabytes(loaded)} MB`);
    }
  }

  // Fetches a file, its bytes counted for the bar as they arrive: entry.total from the
  // response's length, or the build's figure when the server sends it compressed.
  async function fetchCounted(name) {
    const entry = (wayfable.progress.files[name] = { loaded: 0, total: 0 });
    const response = await fetch(name, { credentials: 'same-origin' });
    if (!response.ok) {
      const error = new Error(`${name}: HTTP ${response.status}`);
      error.httpStatus = response.status;
      throw error;
    }
    // A compressed transfer states the compressed length, not the bytes the body gives.
    const length = Number(response.headers.get('Content-Length'));
    if (length > 0 && !response.headers.get('Content-Encoding')) entry.total = length;
    else if (typeof SIZES === 'object' && SIZES[name] > 0) entry.total = SIZES[name];
    updateProgress();
    return { response, entry };
  }

  // Reads a fetched body whole, counting it; with `keep` false only counts it.
  async function readCounted(response, entry, keep) {
    if (!response.body || !response.body.getReader) {
      const buffer = await response.arrayBuffer();
      entry.loaded = entry.total = buffer.byteLength;
      updateProgress();
      return buffer;
    }
    const reader = response.body.getReader();
    let bytes = keep ? new Uint8Array(entry.total || MB) : null;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (keep) {
        if (entry.loaded + value.byteLength > bytes.length) {
          const grown = new Uint8Array(Math.max(bytes.length * 2, entry.loaded + value.byteLength));
          grown.set(bytes.subarray(0, entry.loaded));
          bytes = grown;
        }
        bytes.set(value, entry.loaded);
      }
      entry.loaded += value.byteLength;
      updateProgress();
    }
    entry.total = entry.loaded;
    updateProgress();
    if (!keep) return null;
    return bytes.length === entry.loaded ? bytes.buffer : bytes.slice(0, entry.loaded).buffer;
  }

  // Fetches a file whole, counting its bytes as they arrive.
  async function download(name) {
    const { response, entry } = await fetchCounted(name);
    return readCounted(response, entry, true);
  }

  // The module compiled as it downloads (streaming compilation), off the main thread, so
  // that it is ready when the last byte comes; a copy of the response is read only to
  // count its bytes. Browsers without it download the bytes and compile them after.
  // Resolves to {module, downloaded}, `downloaded` resolving when the last byte came.
  async function compileModule(name) {
    const { response, entry } = await fetchCounted(name);
    // Streaming compilation takes only a body sent as application/wasm.
    const type = (response.headers.get('Content-Type') || '').split(';')[0].trim().toLowerCase();
    if (typeof WebAssembly.compileStreaming !== 'function' || !response.body || type !== 'application/wasm') {
      const bytes = await readCounted(response, entry, true);
      return { module: await WebAssembly.compile(bytes), downloaded: Promise.resolve() };
    }
    const counted = readCounted(response.clone(), entry, false);
    let module;
    try {
      module = await WebAssembly.compileStreaming(response);
    } catch (error) {
      // A download cut short fails both; the download's error says what happened.
      await counted;
      throw error;
    }
    return { module, downloaded: counted };
  }

  // ---------------------------------------------------------------- start
  // The attributes of the app's WebGL2 context (web/WebApp.cpp, OpenCanvas). The page makes
  // the canvas's context itself and the app takes it over (the first context made on a
  // canvas is the one it keeps), where a check on a canvas of its own made a context more.
  const CONTEXT_ATTRIBUTES = {
    alpha: true,
    depth: false,
    stencil: false,
    antialias: false,
    premultipliedAlpha: true,
    preserveDrawingBuffer: false,
    powerPreference: 'default',
  };

  // The page's first WebGL context starts the browser's graphics, and the thread that asks
  // waits for that (on a slow phone a quarter of a second). A worker asks first, with an
  // offscreen canvas, so the waiting is not on the page's main thread; the canvas's own
  // context then comes at once. Resolves when the worker has answered, or at once where
  // the browser has no worker or no offscreen canvas, or after two seconds.
  function warmGraphics() {
    if (typeof Worker !== 'function' || typeof OffscreenCanvas !== 'function' || typeof Blob !== 'function') {
      return Promise.resolve();
    }
    return new Promise((resolve) => {
      let worker = null;
      let timer = 0;
      const done = () => {
        clearTimeout(timer);
        if (worker) worker.terminate();
        worker = null;
        resolve();
      };
      try {
        const source = "try { new OffscreenCanvas(1, 1).getContext('webgl2'); } catch (e) {} postMessage(0);";
        const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
        worker = new Worker(url);
        URL.revokeObjectURL(url);
      } catch (e) {
        done();
        return;
      }
      worker.onmessage = done;
      worker.onerror = done;
      timer = setTimeout(done, 2000);
    });
  }

  // Whether the canvas draws with WebGL2: its context, made here with the app's attributes.
  function canvasHasWebGL2() {
    try {
      if (typeof WebGL2RenderingContext === 'undefined') return false;
      return Boolean(canvas.getContext('webgl2', CONTEXT_ATTRIBUTES));
    } catch (e) {
      return false;
    }
  }

  function stopLoading(text) {
    progressBox.hidden = true;
    showStatus(text);
  }

  function failStart(error) {
    console.error(`[error] start failed: ${error && error.message ? error.message : error}`);
    if (error && error.httpStatus) {
      notice('error', `Way Fable could not load its files (${error.message}). Reload the page to try again.`);
    } else {
      notice('offline');
      stopLoading('No network.');
    }
  }

  // Called by the app after it has drawn its first frame.
  wayfable.firstFrame = function () {
    if (wayfable.firstFrameAt !== null) return;
    wayfable.firstFrameAt = performance.now();
    // Hidden at once, not faded: a screenshot right after the first frame shows the app.
    loading.hidden = true;
    loading.style.display = 'none';
    window.dispatchEvent(new Event('wayfable-firstframe'));
    keepForOffline();
  };

  // The service worker keeps the app's files for starts without network. Registered after
  // the first frame, so that it does not compete with the app's own downloads. A page that
  // a kept version started learns here when a new version has replaced it.
  const hadController = 'serviceWorker' in navigator && Boolean(navigator.serviceWorker.controller);
  if (hadController) {
    navigator.serviceWorker.addEventListener('controllerchange', () => notice('update'));
  }
  function keepForOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    wayfable.serviceWorker = navigator.serviceWorker
      .register('sw.js')
      .then((registration) => {
        // Registering again does not look for a new version; each start asks once.
        if (hadController) registration.update().catch(() => {});
        return registration;
      })
      .catch((error) => {
        console.warn(`[warning] Way Fable cannot keep itself for use without network: ${error.message}`);
        return null;
      });
    // An app on the home screen asks the browser not to evict its files and settings.
    const installed = window.matchMedia && window.matchMedia('(display-mode: standalone), (display-mode: fullscreen)').matches;
    if (installed && navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().catch(() => {});
    }
  }

  if (typeof WebAssembly !== 'object') {
    notice('webgl', 'This browser cannot run Way Fable: it needs WebAssembly. Update the browser or open this page in a current Chrome, Firefox or Safari.');
    return;
  }
  const canDraw = warmGraphics().then(canvasHasWebGL2);

  // The loading screen is on the screen, its logo with it, before the big downloads begin:
  // the page shows itself at once however slow the network, and its first paint waits for
  // none of them. The browser's record of the logo's paint comes once it is shown; without
  // paint records the next frame is taken for it, and a page opened in the background (no
  // frames, no paints) begins after a second.
  let begun = false;
  function beginOnce() {
    if (begun) return;
    begun = true;
    canDraw.then((yes) => (yes ? begin() : notice('webgl')));
  }
  function afterFirstPaint() {
    setTimeout(beginOnce, 1000);
    const types = (typeof PerformanceObserver === 'function' && PerformanceObserver.supportedEntryTypes) || [];
    if (types.includes('largest-contentful-paint')) {
      const observer = new PerformanceObserver((list) => {
        if (list.getEntries().some((e) => e.element === logo)) {
          observer.disconnect();
          setTimeout(beginOnce, 0);
        }
      });
      observer.observe({ type: 'largest-contentful-paint', buffered: true });
    } else {
      requestAnimationFrame(() => setTimeout(beginOnce, 0));
    }
  }
  const logo = loading.querySelector('img');
  if (!logo || logo.complete) {
    afterFirstPaint();
  } else {
    logo.addEventListener('load', afterFirstPaint, { once: true });
    logo.addEventListener('error', afterFirstPaint, { once: true });
  }

  function begin() {
    // Both files download at once; wayfable.js is fetched alongside and run when the content
    // has arrived (its file system code takes the content synchronously as it starts).
    const preload = document.createElement('link');
    preload.rel = 'preload';
    preload.as = 'script';
    preload.href = SCRIPT;
    document.head.appendChild(preload);

    // Compiles while it and the content download; instantiation waits for the imports of
    // wayfable.js.
    const wasmCompile = compileModule(WASM);
    const wasmModule = wasmCompile.then((compiled) => compiled.module);
    wasmModule.catch(() => {}); // a failed download is reported once, below
    const wasmDownload = wasmCompile.then((compiled) => compiled.downloaded);
    const dataDownload = download(DATA);
    let content = null;
    let runDependencies = 0;

    const Module = {
      canvas,
      preRun: [],
      postRun: [],
      print: (...args) => console.log(args.join(' ')),
      printErr: (...args) => console.error(args.join(' ')),
      setStatus(text) {
        // Emscripten reports its own downloads as "... (loaded/total)"; ours are counted
        // above, so only its other stages are shown once ours are done.
        if (!wayfable.progress.done || wayfable.firstFrameAt !== null) return;
        const figures = /\((\d+)\/(\d+)\)/.exec(text || '');
        if (figures) {
          const loaded = Number(figures[1]);
          const total = Number(figures[2]);
          showStatus(`Downloading ${megabytes(loaded)} of ${megabytes(total)} MB`);
        } else if (text) {
          showStatus('Starting…');
        }
      },
      monitorRunDependencies(left) {
        runDependencies = Math.max(runDependencies, left);
        if (!wayfable.progress.done || wayfable.firstFrameAt !== null) return;
        showStatus(left > 0 ? `Preparing (${runDependencies - left} of ${runDependencies})` : 'Starting…');
      },
      instantiateWasm(imports, receiveInstance) {
        wasmModule
          .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receiveInstance(instance, module)))
          .catch((error) => {
            console.error(`[error] wayfable.wasm could not start: ${error.message}`);
            notice('error', `Way Fable could not start in this browser (${error.message}). Update the browser and reload the page.`);
          });
        return {}; // instantiated asynchronously
      },
      getPreloadedPackage(name, size) {
        const buffer = content;
        content = null; // the file system copies it; let the download go
        if (!buffer || !String(name).endsWith(DATA)) return null;
        if (buffer.byteLength !== size) {
          // Not the content this wayfable.js was built with: let it fetch its own.
          console.warn(`[warning] ${DATA} has ${buffer.byteLength} bytes, wayfable.js expects ${size}`);
          return null;
        }
        return buffer;
      },
      onAbort(what) {
        notice('error', `Way Fable stopped because of an error (${what}). Reload the page to start it again.`);
      },
    };
    window.Module = Module;

    Promise.all([wasmDownload, dataDownload])
      .then(([, data]) => {
        content = data;
        wayfable.progress.done = true;
        wayfable.downloadedAt = performance.now();
        showStatus('Starting…');
        progressBar.style.width = '100%';
        return wasmModule;
      })
      .then(() => {
        const script = document.createElement('script');
        script.src = SCRIPT;
        script.onerror = () => failStart(new Error(`${SCRIPT} could not be loaded`));
        document.body.appendChild(script);
      })
      .catch((error) => {
        if (error instanceof WebAssembly.CompileError) {
          console.error(`[error] wayfable.wasm could not start: ${error.message}`);
          notice('error', `Way Fable could not start in this browser (${error.message}). Update the browser and reload the page.`);
        } else {
          failStart(error);
        }
      });
  }
})();
