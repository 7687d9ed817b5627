// The interface as real elements for screen readers and keyboards: the app describes its
// controls, texts, lists and subtitles after each frame that changes them
// (web/WebAccessibility.cpp) and this keeps the page's #a11y container in step, changing
// only what changed so that focus and a screen reader's place survive. The elements sit
// where the controls are drawn, transparent and letting fingers through to the canvas
// (pointer-events: none), so touch input stays the canvas's; a click, Enter or Space on
// one (what a screen reader's activation sends) presses the control in the app. A long
// list's rows carry their place in the whole list (aria-setsize, aria-posinset).
mergeInto(LibraryManager.library, {
  wf_js_a11y_reduce_motion: function () {
    return window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
  },

  wf_js_a11y_update: function (descriptionPtr) {
    var root = document.getElementById('a11y');
    if (!root) return;
    var description;
    try {
      description = JSON.parse(UTF8ToString(descriptionPtr));
    } catch (e) {
      console.error('[a11y] the interface description is no JSON: ' + e.message);
      return;
    }
    var state = Module.__wfA11y;
    if (!state) {
      state = Module.__wfA11y = { elements: new Map(), layer: root.querySelector('.a11y-layer'), live: document.getElementById('a11y-live') };
      if (!state.layer) {
        state.layer = document.createElement('div');
        state.layer.className = 'a11y-layer';
        root.appendChild(state.layer);
      }
    }
    if (description.lang && document.documentElement.lang !== description.lang) {
      document.documentElement.lang = description.lang;
    }

    var TAGS = { button: 'button', select: 'select', text: 'div', list: 'ul', listitem: 'li' };
    function make(item) {
      var el = document.createElement(TAGS[item.role]);
      el.dataset.role = item.role;
      if (item.role === 'button') {
        el.type = 'button';
        el.addEventListener('click', function (e) {
          e.preventDefault();
          Module.ccall('wf_web_a11y_press', 'number', ['string'], [el.dataset.path]);
        });
      } else if (item.role === 'listitem') {
        // A list may hold only the rows near the screen: the focus in one of them (a
        // keyboard's or a screen reader's) scrolls it into view, and the rows beyond it
        // come into the mirror.
        el.addEventListener('focusin', function () {
          if (el.hasAttribute('aria-posinset')) Module.ccall('wf_web_a11y_reveal', 'number', ['string'], [el.dataset.path]);
        });
      } else if (item.role === 'select') {
        el.addEventListener('change', function () {
          Module.ccall('wf_web_a11y_pick', 'number', ['string', 'number'], [el.dataset.path, el.selectedIndex]);
        });
      }
      return el;
    }
    function set(el, name, value) {
      if (value === undefined || value === null) {
        if (el.hasAttribute(name)) el.removeAttribute(name);
      } else if (el.getAttribute(name) !== String(value)) {
        el.setAttribute(name, String(value));
      }
    }

    // Keys: the object's path, with a count for siblings of the same name.
    var seen = new Map();
    var keep = new Map();
    var placed = [];
    var subtitles = [];
    var items = description.items || [];
    for (var i = 0; i < items.length; i++) {
      var item = items[i];
      if (item.role === 'subtitle') {
        if (item.name) subtitles.push(item.name);
        placed.push(null);
        continue;
      }
      if (!TAGS[item.role]) {
        placed.push(null);
        continue;
      }
      var n = (seen.get(item.id) || 0) + 1;
      seen.set(item.id, n);
      var key = item.role + ' ' + item.id + (n > 1 ? ' #' + n : '');
      var el = state.elements.get(key);
      if (!el) el = make(item);
      keep.set(key, el);
      el.dataset.path = item.id;
      var parentItem = item.parent >= 0 ? items[item.parent] : null;
      var parentEl = item.parent >= 0 ? placed[item.parent] : null;
      // A list holds only its entries; anything else of a list goes beside it.
      if (parentEl && parentEl.tagName === 'UL' && item.role !== 'listitem') {
        parentItem = null;
        parentEl = null;
      }
      var container = parentEl || state.layer;
      var x = item.x - (parentItem ? parentItem.x : 0);
      var y = item.y - (parentItem ? parentItem.y : 0);
      var style = 'left:' + x + 'px;top:' + y + 'px;width:' + item.w + 'px;height:' + item.h + 'px';
      if (el.getAttribute('style') !== style) el.setAttribute('style', style);
      if (item.role === 'button') {
        if (el.textContent !== item.name) el.textContent = item.name;
        set(el, 'aria-expanded', item.expanded);
      } else if (item.role === 'select') {
        set(el, 'aria-label', item.name);
        var options = item.options || [];
        var same = el.options.length === options.length;
        for (var k = 0; same && k < options.length; k++) same = el.options[k].text === options[k];
        if (!same) {
          el.textContent = '';
          for (var o = 0; o < options.length; o++) el.appendChild(new Option(options[o], String(o)));
        }
        if (el.selectedIndex !== item.selected) el.selectedIndex = item.selected;
      } else if (item.role === 'text') {
        if (el.textContent !== item.name) el.textContent = item.name;
      } else if (item.role === 'listitem') {
        // Its place in the whole list, of which only some rows are mirrored.
        set(el, 'aria-setsize', item.setsize);
        set(el, 'aria-posinset', item.posinset);
      }
      // In the app's reading order within its container.
      var at = container.__wfNext || 0;
      if (container.children[at] !== el) container.insertBefore(el, container.children[at] || null);
      container.__wfNext = at + 1;
      placed.push(el);
    }
    // What the frame no longer shows goes; the containers' order counters are reset.
    // A keyboard's focus on a control that went moves to the one now in its place (a
    // control that swaps for another, as play for stop), else to the first control.
    var lostFocus = null;
    state.elements.forEach(function (el, key) {
      if (keep.has(key)) return;
      if (el === document.activeElement || el.contains(document.activeElement)) lostFocus = el.getAttribute('style');
      el.remove();
    });
    if (lostFocus !== null) {
      var next = null;
      keep.forEach(function (el) {
        if (!next && (el.tagName === 'BUTTON' || el.tagName === 'SELECT') && el.getAttribute('style') === lostFocus) next = el;
      });
      next = next || state.layer.querySelector('button, select');
      if (next) next.focus({ preventScroll: true });
    }
    state.layer.__wfNext = 0;
    keep.forEach(function (el) {
      el.__wfNext = 0;
    });
    state.elements = keep;
    var said = subtitles.join('\n');
    if (state.live && state.live.textContent !== said) state.live.textContent = said;
  },
});
