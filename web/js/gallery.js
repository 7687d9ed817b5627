// Hands a screenshot to the page for WebGallery: wayfable.offerFile shares it or starts a
// download.
mergeInto(LibraryManager.library, {
  wf_js_gallery_offer: function (name, bytes, length) {
    var fileName = UTF8ToString(name);
    // Copied now: the bytes are a view of the wasm heap, which is reused (or grown) later.
    var blob = new Blob([HEAPU8.slice(bytes, bytes + length)], { type: 'image/png' });
    var offer = window.wayfable && window.wayfable.offerFile;
    if (!offer) {
      console.error('[error] The page cannot offer the photo ' + fileName);
      return;
    }
    Promise.resolve(offer(fileName, blob)).then(function (how) {
      console.info('[info] Photo ' + fileName + ' ' + how);
    }, function (error) {
      console.error('[error] The photo ' + fileName + ' could not be offered: ' + (error && error.message));
    });
  },
});
