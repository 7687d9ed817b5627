// The phone's languages for WebLocale: navigator.languages, most preferred first. Only
// tags made of letters, digits and hyphens are passed on, so a comma never splits one.
mergeInto(LibraryManager.library, {
  wf_js_locale_languages: function (maxTags, maxLength) {
    var list = (navigator.languages && navigator.languages.length)
      ? navigator.languages : (navigator.language ? [navigator.language] : []);
    var tags = [];
    for (var i = 0; i < list.length && tags.length < maxTags; ++i) {
      var tag = String(list[i]);
      if (tag.length > 0 && tag.length <= maxLength && /^[A-Za-z0-9-]+$/.test(tag)) tags.push(tag);
    }
    var text = tags.join(',');
    var size = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
  },
});
