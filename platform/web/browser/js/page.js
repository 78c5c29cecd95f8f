// The program's calls to the page (platform/web/browser/page/page.js shows what they mean).
mergeInto(LibraryManager.library, {
  ringsip_page_failed: function (message) {
    var text = UTF8ToString(message);
    if (typeof Module['onGameFailed'] === 'function') Module['onGameFailed'](text);
  },
  ringsip_page_stopped: function (steps) {
    if (typeof Module['onGameStopped'] === 'function') Module['onGameStopped'](steps);
  },
  ringsip_page_ended: function () {
    if (typeof Module['onGameEnded'] === 'function') Module['onGameEnded']();
  },
});
