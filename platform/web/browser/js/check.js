// Where a check the page runs instead of the game (index.html?check=labels) leaves its result: the
// lines on the console, and in the page a <pre id="check-result"> with them, the body's
// data-check "passed" or "failed", for a browser test to read.
mergeInto(LibraryManager.library, {
  ringsip_check_report: function(passed, text) {
    var lines = UTF8ToString(text);
    var pre = document.getElementById('check-result');
    if (!pre) {
      pre = document.createElement('pre');
      pre.id = 'check-result';
      pre.style.cssText = 'position:fixed;inset:0;margin:0;padding:12px;overflow:auto;z-index:20;' +
          'background:#111;color:#eee;font:13px monospace;white-space:pre-wrap';
      document.body.appendChild(pre);
    }
    pre.textContent = lines;
    document.body.dataset.check = passed ? 'passed' : 'failed';
    var loading = document.getElementById('loading');
    if (loading) loading.hidden = true;
  },
});
