// What the browser tests and the browser's budgets share: finding Chromium and playwright-core,
// serving folders on 127.0.0.1, starting Chromium headless with a fresh profile, watching a page's
// console, and reading a canvas's pixels.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

// Exit code that CTest reads as "skipped" (SKIP_RETURN_CODE).
const SKIP = 77;

function skip(reason) {
  console.log(`skipped: ${reason}`);
  process.exit(SKIP);
}

// Chromium from RINGSIP_CHROMIUM, else the first of the usual names on PATH.
function findChromium() {
  if (process.env.RINGSIP_CHROMIUM) return fs.existsSync(process.env.RINGSIP_CHROMIUM) ? process.env.RINGSIP_CHROMIUM : null;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch (_) { /* not here */ }
    }
  }
  return null;
}

// playwright-core from the folder scripts/install-deps fills, or from NODE_PATH.
function loadPlaywright() {
  const base = process.env.RINGSIP_WEB_DEPS || path.join(os.homedir(), '.cache', 'ringsip-web');
  for (const where of [path.join(base, 'npm', 'node_modules', 'playwright-core'), 'playwright-core']) {
    try {
      return require(where);
    } catch (_) { /* try the next */ }
  }
  return null;
}

// Everything a test needs before it starts, or a skip that says what is missing.
function requireTools(site) {
  const chromium = findChromium();
  if (!chromium) skip('Chromium is not installed (apt-get install chromium, or make test, which installs it)');
  const pw = loadPlaywright();
  if (!pw) skip('playwright-core is not in ~/.cache/ringsip-web/npm (scripts/install-deps fetches it)');
  if (site !== undefined && !fs.existsSync(path.join(site, 'index.html'))) {
    skip(`${site}/index.html is not built (make web; it needs emscripten: apt-get install emscripten)`);
  }
  return { chromium, pw };
}

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.json': 'application/json', '.png': 'image/png', '.css': 'text/css',
  '.data': 'application/octet-stream', '.bin': 'application/octet-stream', '.txt': 'text/plain; charset=utf-8',
  '.ico': 'image/x-icon', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};

// Serves each folder of `mounts` ({'/': site, '/floor/': dir, ...}) on 127.0.0.1, on a free port.
// Resolves to {origin, close()}. Nothing outside the folders is served. With `isolated` the pages
// are cross-origin isolated (COOP and COEP), which gives them a clock of a few microseconds
// instead of a tenth of a millisecond.
function serve(mounts, { isolated = false } = {}) {
  const entries = Object.entries(mounts).sort((a, b) => b[0].length - a[0].length);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (url.pathname === '/favicon.ico') {
      res.writeHead(204);
      res.end();
      return;
    }
    let file = null;
    for (const [prefix, dir] of entries) {
      if (!url.pathname.startsWith(prefix)) continue;
      const rel = decodeURIComponent(url.pathname.slice(prefix.length)) || 'index.html';
      const full = path.resolve(dir, rel.endsWith('/') ? rel + 'index.html' : rel);
      if (full === path.resolve(dir) || full.startsWith(path.resolve(dir) + path.sep)) file = full;
      break;
    }
    if (!file || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { 'content-type': 'text/plain' });
      res.end('not found');
      return;
    }
    res.writeHead(200, {
      'content-type': kTypes[path.extname(file)] || 'application/octet-stream',
      'cache-control': 'no-store',
      ...(isolated ? { 'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' } : {}),
    });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const origin = `http://127.0.0.1:${server.address().port}`;
      resolve({ origin, close: () => new Promise((r) => { server.closeAllConnections?.(); server.close(r); }) });
    });
  });
}

// The flags every run uses: no network of its own, no GPU, nothing kept between runs but what a
// test keeps in its own profile folder.
const kFlags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];

// A persistent context (its own new profile folder, so that a reload or a second page sees the
// save) on Chromium headless. Playwright passes --no-sandbox itself when it runs as root.
async function openProfile(tools, contextOptions = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ringsip-chromium-'));
  const context = await tools.pw.chromium.launchPersistentContext(dir, {
    executablePath: tools.chromium,
    headless: true,
    args: kFlags,
    chromiumSandbox: process.getuid?.() !== 0,
    viewport: { width: 360, height: 640 },
    deviceScaleFactor: 2,
    ...contextOptions,
  });
  const close = async () => {
    await context.close().catch(() => {});
    fs.rmSync(dir, { recursive: true, force: true });
  };
  return { context, dir, close };
}

// Collects what a page says: console lines (text and type) and uncaught errors, and lets a test
// wait for a line.
function watch(page) {
  const lines = [];
  const errors = [];
  const waiters = [];
  const onConsole = (m) => {
    const entry = { type: m.type(), text: m.text(), at: Date.now() };
    lines.push(entry);
    if (entry.type === 'error') errors.push(`console error: ${entry.text}`);
    for (const w of waiters.slice()) {
      if (w.test(entry.text)) {
        waiters.splice(waiters.indexOf(w), 1);
        w.resolve(entry);
      }
    }
  };
  const onError = (e) => errors.push(`uncaught: ${e.message}`);
  page.on('console', onConsole);
  page.on('pageerror', onError);
  page.on('requestfailed', (r) => {
    if (!r.failure() || !/ERR_ABORTED/.test(r.failure().errorText) || !r.url().endsWith('.wasm')) {
      errors.push(`request failed: ${r.url()} ${r.failure() ? r.failure().errorText : ''}`);
    }
  });
  const matcher = (want) => (typeof want === 'string' ? (t) => t.includes(want) : (t) => want.test(t));
  return {
    lines,
    errors,
    // Stops listening to the console: Playwright keeps a handle on every console call's arguments
    // while someone listens, which a long run's JavaScript heap would count.
    stopConsole() { page.off('console', onConsole); },
    // The first line (from `since`, an index into lines) that matches, waiting up to ms for it.
    waitFor(want, ms = 15000, since = 0) {
      const test = matcher(want);
      const seen = lines.slice(since).find((l) => test(l.text));
      if (seen) return Promise.resolve(seen);
      return new Promise((resolve, reject) => {
        const w = { test, resolve };
        waiters.push(w);
        setTimeout(() => {
          const i = waiters.indexOf(w);
          if (i < 0) return;
          waiters.splice(i, 1);
          reject(new Error(`no console line ${want} within ${ms} ms; the last lines: ` +
                           lines.slice(-6).map((l) => l.text).join(' | ')));
        }, ms);
      });
    },
    count(want, since = 0) {
      const test = matcher(want);
      return lines.slice(since).filter((l) => test(l.text)).length;
    },
  };
}

// The page's game canvas as {width, height, data (base64 RGBA)}; the first canvas of the page.
async function canvasPixels(page, selector = 'canvas') {
  return page.$eval(selector, (c) => {
    let data;
    const ctx = c.getContext('2d');
    if (ctx) {
      data = ctx.getImageData(0, 0, c.width, c.height).data;
    } else {
      const copy = document.createElement('canvas');
      copy.width = c.width;
      copy.height = c.height;
      const cc = copy.getContext('2d');
      cc.drawImage(c, 0, 0);
      data = cc.getImageData(0, 0, c.width, c.height).data;
    }
    let s = '';
    for (let i = 0; i < data.length; i += 0x8000) s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, data: btoa(s) };
  });
}

// A PNG's pixels as RGBA, decoded by the browser without any colour conversion.
async function pngPixels(page, url) {
  return page.evaluate(async (u) => {
    const blob = await (await fetch(u)).blob();
    const bmp = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const c = new OffscreenCanvas(bmp.width, bmp.height);
    const cc = c.getContext('2d');
    cc.drawImage(bmp, 0, 0);
    const data = cc.getImageData(0, 0, bmp.width, bmp.height).data;
    let s = '';
    for (let i = 0; i < data.length; i += 0x8000) s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { width: bmp.width, height: bmp.height, data: btoa(s) };
  }, url);
}

// How two pictures differ: the number of pixels with any colour channel apart, the largest
// channel difference, and the box around the differing pixels.
function comparePixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    return { sizeDiffers: true, text: `${a.width} x ${a.height} against ${b.width} x ${b.height}` };
  }
  const pa = Buffer.from(a.data, 'base64');
  const pb = Buffer.from(b.data, 'base64');
  let differ = 0, most = 0;
  let x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
  for (let i = 0, n = a.width * a.height; i < n; ++i) {
    let d = 0;
    for (let c = 0; c < 3; ++c) d = Math.max(d, Math.abs(pa[i * 4 + c] - pb[i * 4 + c]));
    if (d === 0) continue;
    ++differ;
    most = Math.max(most, d);
    const x = i % a.width, y = (i - x) / a.width;
    x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
  }
  const total = a.width * a.height;
  return {
    differ, total, most, share: differ / total,
    box: differ ? { x0, y0, x1, y1 } : null,
    text: `${differ} of ${total} pixels differ (${(100 * differ / total).toFixed(3)} %), largest channel difference ${most}` +
          (differ ? `, inside x ${x0}..${x1}, y ${y0}..${y1}` : ''),
  };
}

function median(values) {
  const s = values.slice().sort((x, y) => x - y);
  if (!s.length) return NaN;
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

// Reads "key=value" fields from a console line.
function fields(text) {
  const out = {};
  for (const m of text.matchAll(/([a-z_]+)=(-?[0-9.]+)/g)) out[m[1]] = Number(m[2]);
  return out;
}

module.exports = { SKIP, skip, findChromium, loadPlaywright, requireTools, serve, openProfile, watch,
                   canvasPixels, pngPixels, comparePixels, median, fields, kFlags };
