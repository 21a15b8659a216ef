// SPDX-License-Identifier: MIT
// What the browser tests share: a local server for build/web/ (and the test
// scripts), and Debian's Chromium driven by playwright-core.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '../..');
const defaultSite = path.join(root, 'build/web');
const scripts = path.join(__dirname, 'scripts');
// Replays the tests record natively, served to the page under /test-replays/.
const os = require('os');
const replaysDir = fs.mkdtempSync(path.join(os.tmpdir(), 'contrail-web-replays-'));

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.txt': 'text/plain',
};

// Serves the site (build/web/ unless given another folder) as a static server
// would, gzip-compressed when asked (as a real host serves it), with
// `no-cache` and no validators (the host that makes a browser ask again for
// everything), and counts the bytes sent and keeps each path's requests (what
// each was for: its Sec-Fetch-Dest).
// `alter(path, body)`, when given, may hand out other bytes for a path (an
// older build's, say).
// `apiPort`, when given, is a contrail-server on 127.0.0.1 that answers
// `/v1/*` on this site's own origin, as a deployment's proxy in front of both
// would; its answers are kept in `stats.api`.
function serve(siteDir, alter, apiPort) {
  const site = siteDir || defaultSite;
  const stats = { bytes: 0, requests: {}, api: [] };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    (stats.requests[url.pathname] = stats.requests[url.pathname] || []).push(req.headers['sec-fetch-dest'] || '');
    if (apiPort && url.pathname.startsWith('/v1/')) { passOn(req, res, apiPort, stats.api); return; }
    let file;
    if (url.pathname.startsWith('/test-scripts/')) file = path.join(scripts, path.basename(url.pathname));
    else if (url.pathname.startsWith('/test-replays/')) file = path.join(replaysDir, path.basename(url.pathname));
    else file = path.join(site, path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ''));
    if (file.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404); res.end('not found'); return; }
      if (alter) body = alter(url.pathname, body);
      const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        body = zlib.gzipSync(body, { level: 6 });
        headers['Content-Encoding'] = 'gzip';
      }
      stats.bytes += body.length;
      res.writeHead(200, headers);
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    resolve({ server, stats, base: 'http://127.0.0.1:' + server.address().port + '/' });
  }));
}

// Hands the request to the server on `port` as it came, and its answer back
// as it came, keeping each answer in `kept` ({method, path, status, body}:
// the body read when it is JSON, whatever its compression); a server that cannot be reached is a
// 502, as from a proxy.
function passOn(req, res, port, kept) {
  const headers = Object.assign({}, req.headers, { host: '127.0.0.1:' + port });
  const out = http.request({ host: '127.0.0.1', port, method: req.method, path: req.url, headers }, (answer) => {
    res.writeHead(answer.statusCode, answer.headers);
    const chunks = [];
    answer.on('data', (c) => { chunks.push(c); res.write(c); });
    answer.on('end', () => {
      let body = null;
      try {
        const bytes = Buffer.concat(chunks);
        const encoding = answer.headers['content-encoding'] || '';
        const plain = encoding === 'gzip' ? zlib.gunzipSync(bytes) : encoding === 'br' ? zlib.brotliDecompressSync(bytes)
                    : encoding === 'deflate' ? zlib.inflateSync(bytes) : bytes;
        body = JSON.parse(plain.toString());
      } catch (e) {
        body = null;
      }
      kept.push({ method: req.method, path: new URL(req.url, 'http://x').pathname, status: answer.statusCode, body });
      res.end();
    });
  });
  out.on('error', () => {
    if (!res.headersSent) res.writeHead(502);
    res.end();
  });
  req.pipe(out);
}

function chromiumPath() {
  for (const p of [process.env.CONTRAIL_CHROMIUM, '/usr/bin/chromium', '/usr/lib/chromium/chromium']) {
    if (p && fs.existsSync(p)) return p;
  }
  throw new Error("Debian's chromium is not installed (scripts/web-setup installs it)");
}

function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
           '--disable-dev-shm-usage'],
  });
}

// Runs the page headless with the given query and gathers its console lines
// until the title says the run ended.
async function runHeadless(browser, base, query, timeoutMs, sharedContext) {
  const context = sharedContext || await browser.newContext();
  const page = await context.newPage();
  const out = [], err = [];
  page.on('console', (m) => {
    if (m.type() === 'log') out.push(m.text());
    else if (m.type() === 'error') err.push(m.text());
  });
  page.on('pageerror', (e) => err.push('page error: ' + e.message));
  const started = Date.now();
  await page.goto(base + 'index.html?' + query);
  await page.waitForFunction(() => document.title.startsWith('contrail exit '), null, { timeout: timeoutMs || 300000, polling: 100 });
  const seconds = (Date.now() - started) / 1000;
  const title = await page.title();
  const runSeconds = await page.evaluate(() => window.contrailRunSeconds);
  if (sharedContext) await page.close();
  else await context.close();
  return { status: Number(title.replace('contrail exit ', '')), out, err, seconds, runSeconds };
}

// Runs `body`, once more if the browser's page process died under it (the
// machine short of memory): a crash is the machine's, not the game's; a
// second one is reported.
async function retryingCrashes(what, body) {
  try {
    return await body();
  } catch (e) {
    if (!/crash|closed/i.test(String(e && e.message))) throw e;
    console.log(`note: the browser's page crashed during ${what}; trying again`);
    return body();
  }
}

// Where the player's game draws the object of that name now, in the page's
// CSS pixels ([x, y, width, height]; null when it is not shown).
function drawnRect(page, name) {
  return page.evaluate((n) => {
    window.contrailRectName = n;
    Module._contrail_web_rect();
    return window.contrailRect;
  }, name);
}

// The middle of what the game draws under that name.
async function middleOf(page, name) {
  const r = await drawnRect(page, name);
  if (!r) throw new Error(name + ' is not on the screen');
  return [r[0] + r[2] / 2, r[1] + r[3] / 2];
}

// Taps what the game draws under that name until `took` says the tap took. A
// popup ignores presses while it comes in and for a moment after, so a tap
// sent as soon as it is drawn may fall inside that guard on a slow machine.
async function tapUntil(page, name, took, tries = 8) {
  for (let i = 0; i < tries; ++i) {
    await page.touchscreen.tap(...(await middleOf(page, name)));
    if (await took()) return true;
  }
  return false;
}

// Writes a check's outcome, and keeps it in `failures` when it failed.
function check(failures, ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures.push(what);
}

// Waits until `test` holds, or `ms` have gone; whether it held.
async function until(test, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await test()) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

// Taps what the game draws under `name` once it is drawn, until `took`.
// A popup ignores taps while it comes in, so a tap may need repeating; one
// that took may take the button away before `took` can tell.
async function tapWhenDrawn(page, name, took) {
  for (let i = 0; i < 20; ++i) {
    if (await took()) return true;
    const r = await drawnRect(page, name);
    if (r) await page.touchscreen.tap(r[0] + r[2] / 2, r[1] + r[3] / 2);
    await page.waitForTimeout(300);
  }
  return took();
}

module.exports = { root, serve, launch, runHeadless, retryingCrashes, replaysDir, drawnRect, middleOf, tapUntil,
                   check, until, tapWhenDrawn };
