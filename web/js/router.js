// The app's screens as the page's address: "#/" the stories list, "#/story/LIS03" a story,
// "#/story/LIS03/menu" a panel over it. A deeper screen is a new history entry, so the
// browser's Back (a phone's Back button) goes to the screen beneath: the page hands the
// address it went to to the app (wf_web_go), which uses its own controls to get there.
// When the traveller goes back with the app's controls, the page goes back in its history
// too, so the entries stay those of the screens on the way.
mergeInto(LibraryManager.library, {
  $wfRouter: {
    // The addresses of this visit's history entries, up to the one shown.
    stack: null,
    // Pops the page caused itself (history.back after the app went back).
    ownPops: 0,
    // The address a fragment names ("#/story/LIS03" → "story/LIS03"); bounded, since the
    // app takes no longer address.
    addressOf: function (hash) {
      var text = (hash || '').replace(/^#\/?/, '');
      try { text = decodeURIComponent(text); } catch (e) {}
      return text.length > 200 ? '' : text;
    },
    hashOf: function (address) {
      return '#/' + address.split('/').map(encodeURIComponent).join('/');
    },
    go: function (address) {
      Module['ccall']('wf_web_go', null, ['string'], [address]);
    },
    listen: function () {
      window.addEventListener('popstate', function (e) {
        if (wfRouter.ownPops > 0) {
          wfRouter.ownPops--;
          return;
        }
        var address = wfRouter.addressOf(window.location.hash);
        var depth = e.state && typeof e.state.wfDepth === 'number' ? e.state.wfDepth : -1;
        var stack = wfRouter.stack;
        if (depth >= 0 && depth < stack.length) {
          stack.length = depth + 1; // back (or forward within what is known)
          stack[depth] = address;
        } else {
          // Forward past what is known, or an address typed in: a new entry on top.
          stack.push(address);
          if (depth < 0) history.replaceState({ wfDepth: stack.length - 1 }, '', window.location.href);
        }
        wfRouter.go(address);
      });
    },
    // A short line at the bottom of the page (the link was copied, or could not be).
    toast: function (text) {
      if (!text) return;
      var el = document.getElementById('wf-toast');
      if (!el) {
        el = document.createElement('div');
        el.id = 'wf-toast';
        el.setAttribute('role', 'status');
        el.style.cssText = 'position:fixed;left:50%;bottom:calc(24px + env(safe-area-inset-bottom));' +
          'transform:translateX(-50%);max-width:80vw;padding:10px 18px;border-radius:20px;' +
          'background:rgba(20,22,30,0.92);color:#fff;font:15px/1.3 sans-serif;z-index:30;' +
          'pointer-events:none;text-align:center';
        document.body.appendChild(el);
      }
      el.textContent = text;
      el.hidden = false;
      clearTimeout(wfRouter.toastTimer);
      wfRouter.toastTimer = setTimeout(function () { el.hidden = true; }, 2500);
    },
    toastTimer: 0,
  },

  wf_js_router_show__deps: ['$wfRouter'],
  wf_js_router_show: function (addressPtr) {
    var r = wfRouter;
    var address = UTF8ToString(addressPtr);
    if (r.stack === null) {
      // The first screen: the entry the page was opened with becomes it, and an address
      // the page was opened at (a shared link) is handed to the app once it is there.
      var asked = r.addressOf(window.location.hash);
      r.stack = [address];
      history.replaceState({ wfDepth: 0 }, '', r.hashOf(address));
      r.listen();
      if (asked && asked !== address) r.go(asked);
      return;
    }
    var stack = r.stack;
    var top = stack[stack.length - 1];
    if (address === top) return;
    if (stack.length > 1 && address === stack[stack.length - 2]) {
      // The app went back by itself: so does the page.
      stack.pop();
      r.ownPops++;
      history.back();
      return;
    }
    var deeper = top === '' ? address !== '' : address.indexOf(top + '/') === 0;
    if (deeper) {
      stack.push(address);
      history.pushState({ wfDepth: stack.length - 1 }, '', r.hashOf(address));
    } else {
      stack[stack.length - 1] = address;
      history.replaceState({ wfDepth: stack.length - 1 }, '', r.hashOf(address));
    }
  },

  // Shares the link of an address: the share sheet where the browser has Web Share, else
  // the link copied with a short note. A share the traveller cancels says nothing.
  wf_js_router_share__deps: ['$wfRouter'],
  wf_js_router_share: function (addressPtr, titlePtr, notePtr) {
    var r = wfRouter;
    var url = window.location.origin + window.location.pathname + r.hashOf(UTF8ToString(addressPtr));
    var title = UTF8ToString(titlePtr);
    var note = UTF8ToString(notePtr);
    function copy() {
      if (!navigator.clipboard || !navigator.clipboard.writeText) {
        r.toast(url);
        return;
      }
      navigator.clipboard.writeText(url).then(function () { r.toast(note); }, function () { r.toast(url); });
    }
    if (navigator.share) {
      navigator.share({ title: title, url: url }).catch(function (e) {
        if (!e || e.name !== 'AbortError') copy();
      });
      console.info('[info] Shared ' + url);
      return;
    }
    copy();
    console.info('[info] Copied ' + url);
  },
});
