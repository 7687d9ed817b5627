// The stories' narration, sentence and model files for WebContentFetch: fetched from the site when
// a story opens and written into /content, where the content readers look. The list and
// the sizes come from story-files.json, which the build writes; a file already in /content
// (an earlier story this visit) is not fetched again. The service worker keeps each file
// fetched so.
//
// Groups of them kept for use without network (a city's stories, as the traveller chooses)
// go straight into the service worker's cache: the worker names it, the page stores there
// what it lacks and deletes a group's files when it is let go, unless another group keeps
// them. A group is kept only once every one of its files is stored.
mergeInto(LibraryManager.library, {
  $WF_CONTENT: {
    ROOT: '/content/',
    LIST: 'story-files.json',
    // What a list may name: the three folders, plain names, bounded counts and sizes. (A
    // string: the library's objects are copied as text, and a regular expression is lost.)
    NAME: '^(Narration|SubsLib|Models)/[A-Za-z0-9_.-]{1,128}$',
    MAX_FILES: 1000,
    MAX_FILE: 64 * 1024 * 1024,
    MAX_LIST: 1024 * 1024,
    PARALLEL: 4,
    // null: no pass yet; else {loaded, total, done, failed}.
    pass: null,
    // The paths the pass under way fetches.
    passWanted: [],
    // The files of the story being opened, when the app has named them (null: every
    // story file), and those named when the last pass began, which it fetches.
    only: null,
    passOnly: null,
    // The groups kept or being kept, by name: {paths, state: 'keeping' | 'kept' | 'failed',
    // loaded, total}.
    groups: {},
    // The promise of the worker's cache name (null where there is none), once asked.
    named: null,
    // The promise of the list of story files, read once a visit.
    listed: null,
    // How long the page waits for the service worker to be there and to answer.
    WORKER_WAIT_MS: 30000,

    has: function (path) {
      try {
        return FS.isFile(FS.stat(WF_CONTENT.ROOT + path).mode);
      } catch (e) {
        return false;
      }
    },

    // Reads a response's body whole, counting its bytes into `pass`; refuses a body
    // longer than `limit`.
    body: async function (response, limit, pass, name) {
      if (!response.body || !response.body.getReader) {
        var whole = new Uint8Array(await response.arrayBuffer());
        if (whole.length > limit) throw new Error(name + ': larger than ' + limit + ' bytes');
        pass.loaded += whole.length;
        if (pass.onData) pass.onData();
        return whole;
      }
      var reader = response.body.getReader();
      var chunks = [];
      var length = 0;
      for (;;) {
        var part = await reader.read();
        if (part.done) break;
        length += part.value.byteLength;
        if (length > limit) {
          reader.cancel().catch(function () {});
          throw new Error(name + ': larger than ' + limit + ' bytes');
        }
        pass.loaded += part.value.byteLength;
        if (pass.onData) pass.onData();
        chunks.push(part.value);
      }
      var bytes = new Uint8Array(length);
      var at = 0;
      for (var i = 0; i < chunks.length; i++) {
        bytes.set(chunks[i], at);
        at += chunks[i].byteLength;
      }
      return bytes;
    },

    list: function () {
      var C = WF_CONTENT;
      if (!C.listed) {
        C.listed = C.readList().catch(function (error) {
          C.listed = null;
          throw error;
        });
      }
      return C.listed;
    },

    readList: async function () {
      var C = WF_CONTENT;
      var response = await fetch(C.LIST, { credentials: 'same-origin' });
      if (!response.ok) throw new Error(C.LIST + ': HTTP ' + response.status);
      var text = new TextDecoder().decode(await C.body(response, C.MAX_LIST, { loaded: 0 }, C.LIST));
      var entries = JSON.parse(text);
      if (!Array.isArray(entries) || entries.length > C.MAX_FILES) throw new Error(C.LIST + ': not a list of at most ' + C.MAX_FILES + ' files');
      var name = new RegExp(C.NAME);
      return entries.filter(function (e, i) {
        var ok = e && typeof e.path === 'string' && name.test(e.path) && e.path.indexOf('..') < 0 && Number.isInteger(e.size) && e.size >= 0 && e.size <= C.MAX_FILE;
        if (!ok) console.warn('[warning] ' + C.LIST + ': entry ' + (i + 1) + ' is not a story file, left out');
        return ok;
      });
    },

    fetchOne: async function (entry, counted) {
      var C = WF_CONTENT;
      var response = await fetch('content/' + entry.path, { credentials: 'same-origin' });
      if (!response.ok) throw new Error('content/' + entry.path + ': HTTP ' + response.status);
      var bytes = await C.body(response, C.MAX_FILE, counted, 'content/' + entry.path);
      var folder = C.ROOT + entry.path.slice(0, entry.path.lastIndexOf('/'));
      FS.mkdirTree(folder);
      // Written under a temporary name and renamed: a reader never sees half a file.
      var target = C.ROOT + entry.path;
      FS.writeFile(target + '.part', bytes);
      FS.rename(target + '.part', target);
    },

    run: async function (pass) {
      var C = WF_CONTENT;
      try {
        var only = C.passOnly;
        var wanted = (await C.list()).filter(function (e) {
          return !C.has(e.path) && (!only || only.indexOf(e.path) >= 0);
        });
        C.passWanted = wanted.map(function (e) {
          return e.path;
        });
        pass.total = wanted.reduce(function (sum, e) {
          return sum + e.size;
        }, 0);
        var next = 0;
        var worker = async function () {
          while (next < wanted.length) {
            var entry = wanted[next++];
            var counted = { loaded: 0 };
            var account = function () {
              // A file counts for its listed size at most, and in full once it has ended.
              pass.loaded += Math.min(counted.loaded, entry.size) - (counted.shown || 0);
              counted.shown = Math.min(counted.loaded, entry.size);
            };
            counted.onData = account;
            try {
              await C.fetchOne(entry, counted);
            } catch (error) {
              pass.failed += 1;
              console.warn('[warning] The story file content/' + entry.path + ' could not be fetched: ' + (error && error.message ? error.message : error));
            }
            counted.loaded = entry.size;
            account();
          }
        };
        var workers = [];
        for (var i = 0; i < C.PARALLEL; i++) workers.push(worker());
        await Promise.all(workers);
      } catch (error) {
        pass.failed += 1;
        console.warn('[warning] The stories\' files could not be fetched: ' + (error && error.message ? error.message : error));
      }
      pass.done = true;
    },

    canKeep: function () {
      return Boolean(window.isSecureContext && 'serviceWorker' in navigator && typeof caches === 'object');
    },

    // The name of the service worker's cache, which the worker gives when asked; a new
    // worker taking the page has a new one.
    cacheName: function () {
      var C = WF_CONTENT;
      if (!C.named) {
        if (!C.watching && C.canKeep()) {
          C.watching = true;
          // A new version's worker has dropped the old cache, kept stories and all: the
          // groups kept are stored again in the new one.
          navigator.serviceWorker.addEventListener('controllerchange', function () {
            C.named = null;
            Object.keys(C.groups).forEach(function (name) {
              var kept = C.groups[name];
              if (kept.state !== 'kept') return;
              var again = { paths: kept.paths, state: 'keeping', loaded: 0, total: 0 };
              C.groups[name] = again;
              C.keep(name, again);
            });
          });
        }
        C.named = (async function () {
          if (!C.canKeep()) return null;
          var timeout = function (what) {
            return new Promise(function (resolve, reject) {
              setTimeout(function () {
                reject(new Error(what));
              }, C.WORKER_WAIT_MS);
            });
          };
          var registration = await Promise.race([navigator.serviceWorker.ready, timeout('the page has no service worker to keep them')]);
          var worker = registration.active;
          if (!worker) throw new Error('the page has no service worker to keep them');
          return await Promise.race([
            new Promise(function (resolve) {
              var channel = new MessageChannel();
              channel.port1.onmessage = function (event) {
                resolve(event.data && typeof event.data.cache === 'string' ? event.data.cache : null);
              };
              worker.postMessage({ type: 'wayfable-cache-name' }, [channel.port2]);
            }),
            timeout('the service worker did not say where it keeps them'),
          ]);
        })().catch(function (error) {
          C.named = null;
          throw error;
        });
      }
      return C.named;
    },

    urlOf: function (path) {
      return new URL('content/' + path, document.baseURI).href;
    },

    // Stores the group's files that the cache lacks, counting the bytes into the group.
    keep: async function (name, group) {
      var C = WF_CONTENT;
      var failed = 0;
      try {
        var cacheName = await C.cacheName();
        if (!cacheName) throw new Error('the page has no service worker to keep them');
        var cache = await caches.open(cacheName);
        var listed = {};
        (await C.list()).forEach(function (e) {
          listed[e.path] = e;
        });
        var entries = [];
        group.paths.forEach(function (path) {
          if (listed[path]) entries.push(listed[path]);
          else console.warn('[warning] Keeping "' + name + '" for offline: ' + path + ' is not a story file of this version, left out');
        });
        group.total = entries.reduce(function (sum, e) {
          return sum + e.size;
        }, 0);
        var next = 0;
        var worker = async function () {
          while (next < entries.length && C.groups[name] === group) {
            var entry = entries[next++];
            var url = C.urlOf(entry.path);
            var counted = { loaded: 0, shown: 0 };
            counted.onData = function () {
              var now = Math.min(counted.loaded, entry.size);
              group.loaded += now - counted.shown;
              counted.shown = now;
            };
            try {
              if (!(await cache.match(url))) {
                var response = await fetch(url, { credentials: 'same-origin' });
                if (!response.ok) throw new Error('HTTP ' + response.status);
                var type = response.headers.get('Content-Type') || 'application/octet-stream';
                var bytes = await C.body(response, C.MAX_FILE, counted, 'content/' + entry.path);
                await cache.put(url, new Response(bytes, { headers: { 'Content-Type': type, 'Content-Length': String(bytes.length) } }));
              }
            } catch (error) {
              failed += 1;
              console.warn('[warning] Keeping "' + name + '" for offline: content/' + entry.path + ' could not be fetched: ' + (error && error.message ? error.message : error));
            }
            counted.loaded = entry.size;
            counted.onData();
          }
        };
        var workers = [];
        for (var i = 0; i < C.PARALLEL; i++) workers.push(worker());
        await Promise.all(workers);
      } catch (error) {
        failed += 1;
        console.warn('[warning] "' + name + '" could not be kept for offline: ' + (error && error.message ? error.message : error));
      }
      if (C.groups[name] !== group) {
        // Let go while on its way: what it stored goes too.
        await C.forget(group.paths);
        return;
      }
      group.state = failed > 0 ? 'failed' : 'kept';
    },

    // Deletes these files from the cache, except those another group keeps or wants and
    // those a story's pass under way is fetching. (A story being told reads its files
    // from /content, never from the cache.)
    forget: async function (paths) {
      var C = WF_CONTENT;
      var held = {};
      Object.keys(C.groups).forEach(function (other) {
        C.groups[other].paths.forEach(function (path) {
          held[path] = true;
        });
      });
      if (C.pass && !C.pass.done) {
        C.passWanted.forEach(function (path) {
          held[path] = true;
        });
      }
      try {
        var cacheName = await C.cacheName();
        if (!cacheName) return;
        var cache = await caches.open(cacheName);
        await Promise.all(
          paths
            .filter(function (path) {
              return !held[path];
            })
            .map(function (path) {
              return cache.delete(C.urlOf(path));
            }),
        );
      } catch (error) {
        console.warn('[warning] The stories let go of could not all leave the cache: ' + (error && error.message ? error.message : error));
      }
    },
  },

  wf_js_content_can_keep__deps: ['$WF_CONTENT'],
  wf_js_content_can_keep: function () {
    return WF_CONTENT.canKeep() ? 1 : 0;
  },

  // Begins keeping a group: `files` is its paths, one a line. A group already kept is
  // checked again (what the cache lost is fetched); one on its way goes on.
  wf_js_content_keep__deps: ['$WF_CONTENT'],
  wf_js_content_keep: function (namePtr, filesPtr) {
    var C = WF_CONTENT;
    var name = UTF8ToString(namePtr);
    var paths = UTF8ToString(filesPtr)
      .split('\n')
      .filter(function (path) {
        return path.length > 0;
      });
    var name_ok = new RegExp(C.NAME);
    var safe = paths.filter(function (path) {
      var ok = name_ok.test(path) && path.indexOf('..') < 0;
      if (!ok) console.warn('[warning] Keeping "' + name + '" for offline: ' + path + ' is not a story file, left out');
      return ok;
    });
    var current = C.groups[name];
    if (current && current.state === 'keeping') return;
    var group = { paths: safe.slice(0, C.MAX_FILES), state: 'keeping', loaded: 0, total: 0 };
    C.groups[name] = group;
    if (window.wayfable) window.wayfable.keptGroups = C.groups;
    C.keep(name, group);
  },

  // Names the files the story scene's next fetches bring (one path a line): those of the
  // story being opened. Paths that are no story file's are left out.
  wf_js_content_fetch_only__deps: ['$WF_CONTENT'],
  wf_js_content_fetch_only: function (filesPtr) {
    var C = WF_CONTENT;
    var name = new RegExp(C.NAME);
    C.only = UTF8ToString(filesPtr)
      .split('\n')
      .filter(function (path) {
        return name.test(path) && path.indexOf('..') < 0;
      })
      .slice(0, C.MAX_FILES);
  },

  wf_js_content_release__deps: ['$WF_CONTENT'],
  wf_js_content_release: function (namePtr) {
    var C = WF_CONTENT;
    var name = UTF8ToString(namePtr);
    var group = C.groups[name];
    if (!group) return;
    delete C.groups[name];
    // One on its way deletes what it stored when it ends.
    if (group.state !== 'keeping') C.forget(group.paths);
  },

  // A group's state: in thousandths while keeping, 1000 once kept, -1 not kept, -2 failed.
  wf_js_content_kept__deps: ['$WF_CONTENT'],
  wf_js_content_kept: function (namePtr) {
    var group = WF_CONTENT.groups[UTF8ToString(namePtr)];
    if (!group) return -1;
    if (group.state === 'failed') return -2;
    if (group.state === 'kept') return 1000;
    if (group.total <= 0) return 0;
    return Math.min(999, Math.floor((group.loaded * 1000) / group.total));
  },

  // The share of the story files there, in thousandths; 1000 when the pass has ended.
  wf_js_content_fetch__deps: ['$WF_CONTENT'],
  wf_js_content_fetch: function () {
    var C = WF_CONTENT;
    var pass = C.pass;
    if (pass && pass.done && C.passOnly !== C.only) {
      // Another story's files are named now: a new pass brings them.
      pass = C.pass = null;
    }
    if (pass && pass.done) {
      // A pass with failures is reported as ended once; the next call tries again.
      if (pass.failed > 0) C.pass = null;
      return 1000;
    }
    if (!pass) {
      pass = C.pass = { loaded: 0, total: 0, done: false, failed: 0 };
      C.passOnly = C.only;
      if (window.wayfable) window.wayfable.storyFiles = pass;
      C.run(pass);
    }
    if (pass.total <= 0) return 0;
    return Math.min(999, Math.floor((pass.loaded * 1000) / pass.total));
  },
});
