// Opens a link for WebLinkOpener (which has checked it with IsWebLink).
mergeInto(LibraryManager.library, {
  wf_js_links_open: function (url) {
    var link = UTF8ToString(url);
    // With noopener the new tab cannot reach back into the app's page; window.open then
    // returns null whether or not a tab opened, so a blocked popup cannot be told apart.
    window.open(link, '_blank', 'noopener');
    console.info('[info] Opened ' + link);
  },
});
