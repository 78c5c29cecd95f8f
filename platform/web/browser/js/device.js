// The page's device calls for platform/web/browser/WebDevice.cpp: the browser's languages, its URL
// parser, a new tab for a link, vibration, the screen kept awake, the back button or gesture as
// the game's back key, and leaving the page when the player quits.
var RingsipDeviceLib = {
  $RingsipDevice: {
    trapArmed: false,
    quitting: false,
    wantAwake: false,
    wakeLock: null,

    hasBeenActive: function() {
      var ua = navigator.userActivation;
      return !ua || ua.hasBeenActive;
    },

    // Browsers pass over history entries that a page adds before the player has done anything on
    // it, so the entry that catches the back button is added at the first touch, click or key.
    armBackTrap: function() {
      var D = RingsipDevice;
      if (D.trapArmed || !window.history || !history.pushState) return;
      D.trapArmed = true;
      history.pushState({ringsipBack: true}, '');
      // A lock the browser refused before the player did anything is asked for again.
      D.requestWakeLock();
      window.removeEventListener('pointerdown', D.armBackTrap, true);
      window.removeEventListener('keydown', D.armBackTrap, true);
    },

    onPopState: function() {
      var D = RingsipDevice;
      if (D.quitting || !D.trapArmed) return;
      // The player went back from the game's own entry: the entry again for the next time, and
      // the back key, which the page's keys already turn into the game's (Escape, as on the
      // desktop).
      history.pushState({ringsipBack: true}, '');
      ['keydown', 'keyup'].forEach(function(type) {
        window.dispatchEvent(new KeyboardEvent(type, {key: 'Escape', code: 'Escape', keyCode: 27, which: 27}));
      });
    },

    requestWakeLock: function() {
      var D = RingsipDevice;
      if (!D.wantAwake || D.wakeLock || document.hidden || !navigator.wakeLock) return;
      navigator.wakeLock.request('screen').then(function(lock) {
        D.wakeLock = lock;
        lock.addEventListener('release', function() { if (D.wakeLock === lock) D.wakeLock = null; });
        if (!D.wantAwake) D.releaseWakeLock();
      }, function() {});  // not allowed here (a setting, a battery saver): the screen may dim
    },

    releaseWakeLock: function() {
      var D = RingsipDevice;
      if (D.wakeLock) D.wakeLock.release().catch(function() {});
      D.wakeLock = null;
    },

    // The browser lets go of the lock while the page is hidden; it is asked for again on return.
    onVisibility: function() {
      if (!document.hidden) RingsipDevice.requestWakeLock();
    },
  },

  ringsip_device_open__deps: ['$RingsipDevice'],
  ringsip_device_open: function() {
    var D = RingsipDevice;
    window.addEventListener('pointerdown', D.armBackTrap, true);
    window.addEventListener('keydown', D.armBackTrap, true);
    window.addEventListener('popstate', D.onPopState);
    document.addEventListener('visibilitychange', D.onVisibility);
    Module['ringsipDevice'] = D;  // for the page's tests
  },

  ringsip_device_close: function() {
    var D = RingsipDevice;
    window.removeEventListener('pointerdown', D.armBackTrap, true);
    window.removeEventListener('keydown', D.armBackTrap, true);
    window.removeEventListener('popstate', D.onPopState);
    document.removeEventListener('visibilitychange', D.onVisibility);
    D.wantAwake = false;
    D.releaseWakeLock();
  },

  // navigator.languages, most preferred first, comma-separated, as a new C string (the caller
  // frees it).
  ringsip_device_languages__deps: ['malloc'],
  ringsip_device_languages: function() {
    var list = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''];
    var text = Array.prototype.join.call(list, ',');
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
  },

  // The browser's reading of a web address: 1 parsed, | 2 with a host, | 4 with a user name or
  // password; 0 when it is none (the reason in `err`); -1 without a URL parser.
  ringsip_device_parse_url: function(url, err, errSize) {
    if (typeof URL !== 'function') return -1;
    try {
      var u = new URL(UTF8ToString(url));
      return 1 | (u.hostname ? 2 : 0) | (u.username || u.password ? 4 : 0);
    } catch (e) {
      // "Failed to construct 'URL': Invalid URL" says the last part in every browser's words.
      var why = String(e.message || e);
      stringToUTF8(why.slice(why.lastIndexOf(': ') + 1).trim() || why, err, errSize);
      return 0;
    }
  },

  // A new tab for the link, its page cut off from the game's. (With noopener the browser tells
  // the page nothing back, not even whether a popup blocker stopped it.)
  ringsip_device_open_tab: function(url) {
    window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
  },

  ringsip_device_vibrate: function(ms) {
    // Before the player's first touch the browser refuses (and says so on the console).
    if (typeof navigator.vibrate !== 'function' || !RingsipDevice.hasBeenActive()) return 0;
    return navigator.vibrate(ms) ? 1 : 0;
  },

  ringsip_device_has_wake_lock: function() { return navigator.wakeLock ? 1 : 0; },

  ringsip_device_keep_awake: function(on) {
    var D = RingsipDevice;
    D.wantAwake = !!on;
    if (on) D.requestWakeLock(); else D.releaseWakeLock();
  },

  // Closes the tab where the browser allows it (a tab a script opened), else goes back to the page
  // the player came from; with neither, the page stays with its own word that the game has ended.
  ringsip_device_quit: function() {
    var D = RingsipDevice;
    if (D.quitting) return;
    D.quitting = true;
    // Browsers only let a script close a tab that a script opened (and warn on the console else).
    if (window.opener) {
      window.close();
      return;
    }
    var depth = D.trapArmed && history.state && history.state.ringsipBack ? 2 : 1;
    if (history.length > depth) history.go(-depth);
  },
};

autoAddDeps(RingsipDeviceLib, '$RingsipDevice');
mergeInto(LibraryManager.library, RingsipDeviceLib);
