// The stories' narration, sentence and model files for WebContentFetch: fetched from the site when
// a story opens and written into /content, where the content readers look. The list and
// the sizes come from story-files.json, which the build writes; a file already in /content
// (an earlier story this visit) is not fetched again. The service worker keeps them all.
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

    list: async function () {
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
        var wanted = (await C.list()).filter(function (e) {
          return !C.has(e.path);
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
  },

  // The share of the story files there, in thousandths; 1000 when the pass has ended.
  wf_js_content_fetch__deps: ['$WF_CONTENT'],
  wf_js_content_fetch: function () {
    var C = WF_CONTENT;
    var pass = C.pass;
    if (pass && pass.done) {
      // A pass with failures is reported as ended once; the next call tries again.
      if (pass.failed > 0) C.pass = null;
      return 1000;
    }
    if (!pass) {
      pass = C.pass = { loaded: 0, total: 0, done: false, failed: 0 };
      if (window.wayfable) window.wayfable.storyFiles = pass;
      C.run(pass);
    }
    if (pass.total <= 0) return 0;
    return Math.min(999, Math.floor((pass.loaded * 1000) / pass.total));
  },
});
