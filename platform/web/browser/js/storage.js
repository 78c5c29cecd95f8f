// The page's save (platform/web/browser/BrowserSave.cpp): one image of bytes under a key of
// localStorage, as Base64. Every call reads window.localStorage afresh and catches what it throws
// (a SecurityError where site data is blocked, a QuotaExceededError when it is full).
mergeInto(LibraryManager.library, {
  $ringsipStorageWhy: function (e, why, whySize) {
    var text = (e && e.name ? e.name + ': ' : '') + (e && e.message ? e.message : String(e));
    stringToUTF8(text, why, whySize);
  },

  // 1 with a malloc'ed copy of the bytes, 0 when nothing is saved, -1 when the storage cannot be
  // read (or holds text that is not Base64, which the store then sees as damaged bytes).
  ringsip_storage_load__deps: ['$ringsipStorageWhy', 'malloc'],
  ringsip_storage_load: function (key, bytes, size, why, whySize) {
    var text;
    try {
      text = window.localStorage.getItem(UTF8ToString(key));
    } catch (e) {
      ringsipStorageWhy(e, why, whySize);
      return -1;
    }
    if (text === null) return 0;
    var raw;
    try {
      raw = atob(text);
    } catch (e) {
      raw = text;  // not Base64: the store finds it is not a database and moves it aside
    }
    var p = _malloc(raw.length || 1);
    for (var i = 0; i < raw.length; ++i) HEAPU8[p + i] = raw.charCodeAt(i) & 0xff;
    HEAP32[bytes >> 2] = p;
    HEAP32[size >> 2] = raw.length;
    return 1;
  },

  // Each save's size and time (the encoding and the storage's own write) add up in
  // globalThis.ringsipSaveStats, for measuring.
  ringsip_storage_save__deps: ['$ringsipStorageWhy'],
  ringsip_storage_save: function (key, bytes, size, why, whySize) {
    try {
      var start = performance.now();
      var s = '';
      for (var i = 0; i < size; i += 0x8000)
        s += String.fromCharCode.apply(null, HEAPU8.subarray(bytes + i, bytes + Math.min(size, i + 0x8000)));
      var text = btoa(s);
      window.localStorage.setItem(UTF8ToString(key), text);
      var ms = performance.now() - start;
      var st = globalThis.ringsipSaveStats || (globalThis.ringsipSaveStats = { saves: 0, bytes: 0, stored: 0, totalMs: 0, mostMs: 0 });
      st.saves++;
      st.bytes = size;
      st.stored = text.length;
      st.totalMs += ms;
      st.mostMs = Math.max(st.mostMs, ms);
      return 1;
    } catch (e) {
      ringsipStorageWhy(e, why, whySize);
      return 0;
    }
  },

  ringsip_storage_move__deps: ['$ringsipStorageWhy'],
  ringsip_storage_move: function (from, to, why, whySize) {
    try {
      var storage = window.localStorage;
      var f = UTF8ToString(from);
      var text = storage.getItem(f);
      if (text !== null) storage.setItem(UTF8ToString(to), text);
      storage.removeItem(f);
      return 1;
    } catch (e) {
      ringsipStorageWhy(e, why, whySize);
      return 0;
    }
  },

  // A line over the top of the page for a few seconds; it takes no touches from the game.
  ringsip_storage_notice: function (text) {
    var note = document.createElement('div');
    note.id = 'ringsip-save-notice';
    note.setAttribute('role', 'status');
    note.textContent = UTF8ToString(text);
    note.style.cssText = 'position:fixed;left:50%;top:12px;transform:translateX(-50%);max-width:90vw;z-index:10;' +
      'padding:10px 16px;border-radius:12px;background:rgba(24,22,48,0.88);color:#fff;text-align:center;' +
      'font:600 15px/1.35 system-ui,sans-serif;pointer-events:none;transition:opacity 0.6s;';
    document.body.appendChild(note);
    setTimeout(function () { note.style.opacity = '0'; }, 8000);
    setTimeout(function () { note.remove(); }, 8700);
  },
});
