// The browser's side of the web client's transport (platform/web/browser/FetchCurl.cpp): each
// transfer is one fetch, kept by number until the game ends it. The game polls; nothing here
// calls into the game, so answers reach it only from its own frame loop.
mergeInto(LibraryManager.library, {
  $ringsipFetches: { next: 1, live: {} },

  ringsip_fetch_start__deps: ['$ringsipFetches'],
  ringsip_fetch_start: function (url, method, headers, body, bodySize, timeoutMs, connectMs, follow, httpsRedirectsOnly) {
    var id = ringsipFetches.next++;
    var t = { state: 0, status: 0, line: '', body: null, code: 0, error: '', received: 0, answered: false,
              controller: new AbortController(), timers: [] };
    ringsipFetches.live[id] = t;
    var started = performance.now();
    var address = UTF8ToString(url);
    var fail = function (code, text) {
      if (t.state) return;
      t.state = 2;
      t.code = code;
      t.error = text;
      t.controller.abort();
    };
    var scheme = /^([a-zA-Z][a-zA-Z0-9+.-]*):/.exec(address);
    if (!scheme || !/^https?$/i.test(scheme[1])) {
      fail(1, 'Protocol "' + (scheme ? scheme[1] : '') + '" not supported or disabled');
      return id;
    }
    var host = address.replace(/^[a-z]+:\/\//i, '').split(/[\/?#]/)[0];
    var elapsed = function () { return Math.round(performance.now() - started); };
    if (timeoutMs > 0) t.timers.push(setTimeout(function () {
      fail(28, 'Operation timed out after ' + elapsed() + ' milliseconds with ' + t.received + ' bytes received');
    }, timeoutMs));
    if (connectMs > 0) t.timers.push(setTimeout(function () {
      if (!t.answered) fail(28, 'Connection timed out after ' + elapsed() + ' milliseconds');
    }, connectMs));
    var h = new Headers();
    UTF8ToString(headers).split('\n').forEach(function (line) {
      var colon = line.indexOf(':');
      if (colon > 0) h.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
    });
    var init = { method: UTF8ToString(method), headers: h, redirect: follow ? 'follow' : 'manual', signal: t.controller.signal,
                 cache: 'no-store', credentials: 'omit' };
    if (bodySize > 0 || init.method === 'PUT') init.body = HEAPU8.slice(body, body + bodySize);
    // More than the client ever takes: the client refuses the rest itself.
    var most = 16 * 1024 * 1024 + 1;
    fetch(address, init).then(function (response) {
      t.answered = true;
      if (response.type === 'opaqueredirect') {
        t.status = 300;
        t.line = 'HTTP/1.1 3xx';
        t.body = new Uint8Array(0);
        return null;
      }
      if (httpsRedirectsOnly && response.redirected && !/^https:/i.test(response.url)) {
        fail(1, 'Protocol "http" not supported or disabled (a redirect away from https)');
        return null;
      }
      t.status = response.status;
      t.line = 'HTTP/1.1 ' + response.status + (response.statusText ? ' ' + response.statusText : '');
      var chunks = [];
      var reader = response.body ? response.body.getReader() : null;
      var done = function () {
        var all = new Uint8Array(t.received), at = 0;
        chunks.forEach(function (c) { all.set(c, at); at += c.length; });
        t.body = all;
      };
      if (!reader) { done(); return null; }
      var pump = function () {
        return reader.read().then(function (r) {
          if (r.done || t.state) return done();
          chunks.push(r.value);
          t.received += r.value.length;
          if (t.received >= most) { reader.cancel(); return done(); }
          return pump();
        });
      };
      return pump();
    }).then(function () {
      if (!t.state) t.state = 1;
    }, function (e) {
      fail(7, 'Failed to connect to ' + host + ': ' + (e && e.message ? e.message : String(e)));
    }).finally(function () {
      t.timers.forEach(clearTimeout);
    });
    return id;
  },

  ringsip_fetch_state__deps: ['$ringsipFetches'],
  ringsip_fetch_state: function (id) {
    var t = ringsipFetches.live[id];
    return t ? t.state : 2;
  },

  ringsip_fetch_status__deps: ['$ringsipFetches'],
  ringsip_fetch_status: function (id, line, lineSize) {
    var t = ringsipFetches.live[id];
    stringToUTF8(t ? t.line : '', line, lineSize);
    return t ? t.status : 0;
  },

  ringsip_fetch_body_size__deps: ['$ringsipFetches'],
  ringsip_fetch_body_size: function (id) {
    var t = ringsipFetches.live[id];
    return t && t.body ? t.body.length : 0;
  },

  ringsip_fetch_body__deps: ['$ringsipFetches'],
  ringsip_fetch_body: function (id, out) {
    var t = ringsipFetches.live[id];
    if (t && t.body) HEAPU8.set(t.body, out);
  },

  ringsip_fetch_error__deps: ['$ringsipFetches'],
  ringsip_fetch_error: function (id, text, textSize) {
    var t = ringsipFetches.live[id];
    stringToUTF8(t ? t.error : 'the transfer is gone', text, textSize);
    return t ? t.code : 2;
  },

  // Forgets the transfer, aborting it while it runs.
  ringsip_fetch_end__deps: ['$ringsipFetches'],
  ringsip_fetch_end: function (id) {
    var t = ringsipFetches.live[id];
    if (!t) return;
    delete ringsipFetches.live[id];
    t.timers.forEach(clearTimeout);
    if (!t.state) { t.state = 2; t.controller.abort(); }
  },
});
