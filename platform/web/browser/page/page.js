// Starts the game in the page: the loading picture while the program arrives, the program's
// options from the page's address, and a message instead of a blank page when it cannot run.
(function () {
  'use strict';
  var loading = document.getElementById('loading');
  var fill = document.getElementById('loading-fill');
  var started = false;
  var failed = false;

  function show(text, canRetry) {
    if (failed) return;
    failed = true;
    document.getElementById('message-text').textContent = text;
    var retry = document.getElementById('message-reload');
    retry.hidden = !canRetry;
    retry.onclick = function () { location.reload(); };
    document.getElementById('message').hidden = false;
    loading.hidden = true;
    document.body.dataset.state = 'failed';
  }

  // "?lang=de&demo" -> ["--lang", "de", "--demo"]
  function argumentsOf(query) {
    var args = [];
    query.replace(/^\?/, '').split('&').forEach(function (part) {
      if (!part) return;
      var eq = part.indexOf('=');
      var name = decodeURIComponent((eq < 0 ? part : part.slice(0, eq)).replace(/\+/g, ' '));
      args.push('--' + name);
      if (eq >= 0) args.push(decodeURIComponent(part.slice(eq + 1).replace(/\+/g, ' ')));
    });
    return args;
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    show('This browser cannot run Ringsip: it has no WebAssembly (or it is turned off). ' +
         'A current Firefox, Chrome, Edge or Safari plays it.', false);
    return;
  }
  var canvas = document.getElementById('canvas');
  if (!canvas.getContext || !canvas.getContext('2d')) {
    show('This browser cannot run Ringsip: it cannot draw into the page (no canvas).', false);
    return;
  }

  // The game's two fonts are read as soon as the page starts, beside the program
  // (platform/web/browser/js/text.js waits for these rather than asking for them again).
  if (document.fonts && typeof FontFace === 'function') {
    window.ringsipFontFaces = [['Ringsip Text', 'fonts/ringsip-text.ttf'], ['Ringsip Digits', 'fonts/ringsip-digits.ttf']]
      .map(function (f) {
        var face = new FontFace(f[0], 'url(' + f[1] + ')');
        document.fonts.add(face);
        return { family: f[0], file: f[1], loaded: face.load() };
      });
  }

  // The program is compiled while it arrives, from the moment the page starts rather than once
  // ringsip.js has loaded (the preload in the page's head has asked for it already). A server
  // that does not say application/wasm gets it compiled from the whole file.
  var compiled = fetch('ringsip.wasm', { credentials: 'same-origin' }).then(function (response) {
    if (!response.ok) throw new Error('ringsip.wasm: HTTP ' + response.status);
    if (typeof WebAssembly.compileStreaming !== 'function') {
      return response.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
    }
    var copy = response.clone();
    return WebAssembly.compileStreaming(response).catch(function () {
      return copy.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
    });
  });

  window.Module = {
    canvas: canvas,
    instantiateWasm: function (imports, receive) {
      compiled.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
      }).catch(function (e) {
        show('Ringsip could not be loaded (' + (e && e.message ? e.message : String(e)) + '). ' +
             'Check the connection and try again.', true);
      });
      return {};
    },
    arguments: argumentsOf(location.search),
    noExitRuntime: true,
    print: function (line) { console.log(line); },
    printErr: function (line) { console.warn(line); },
    setStatus: function (status) {
      // "Downloading data... (done/total)"
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(status || '');
      if (m && fill) fill.style.width = Math.min(100, 100 * Number(m[1]) / Math.max(1, Number(m[2]))) + '%';
    },
    monitorRunDependencies: function (left) {
      if (left === 0 && fill) fill.style.width = '100%';
    },
    onAbort: function (what) {
      show('Ringsip could not be loaded (' + String(what || 'the program stopped') +
           '). Check the connection and try again.', true);
    },
    onFirstFrame: function () {
      started = true;
      loading.hidden = true;
      document.body.dataset.state = 'playing';
      canvas.focus();
    },
    onGameStopped: function (steps) {
      document.body.dataset.state = 'stopped';
      document.body.dataset.steps = String(steps);
    },
    onGameEnded: function () {
      show('Thanks for playing. The game has ended; load the page again to play on.', true);
      document.body.dataset.state = 'ended';
    },
    onGameFailed: function (text) { show(text, true); },
  };

  // A part of the program that does not arrive, or fails as it starts, says so (the .wasm's
  // fetch fails as a rejected promise, the assets' as an error).
  function notLoaded(why) {
    if (!started) show('Ringsip could not be loaded (' + (why || 'a file is missing') + '). ' +
                       'Check the connection and try again.', true);
  }
  window.addEventListener('error', function (e) { notLoaded(e.message); });
  window.addEventListener('unhandledrejection', function (e) {
    notLoaded(e.reason && e.reason.message ? e.reason.message : String(e.reason));
  });
  // ringsip.js is the page's last deferred script: read while it arrives, run right after this one.
  var script = document.getElementById('program');
  if (script) {
    script.addEventListener('error', function () {
      show('Ringsip could not be loaded (ringsip.js did not arrive). Check the connection and try again.', true);
    });
  }
})();
