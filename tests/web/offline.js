// SPDX-License-Identifier: MIT
// The offline copy of the site, made on the first visit from a host that sends
// `no-cache` without validators: every file is downloaded once (the service
// worker takes what the page already fetched from the browser's cache), and a
// file the browser kept from an older build never becomes part of the copy.
'use strict';
const fs = require('fs');
const path = require('path');
const lib = require('./lib');

function check(failures, ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures.push(what);
}

// A first visit on a server of its own; the requests it made for each path
// and what the offline copy holds for `name`.
async function visit(browser, alter, name) {
  const { server, base, stats } = await lib.serve(undefined, alter);
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  try {
    const page = await context.newPage();
    await page.goto(base + 'index.html');
    await page.waitForFunction(() => window.contrailFirstFrameMs !== undefined, null, { timeout: 30000 });
    await page.evaluate(() => navigator.serviceWorker.ready);
    const copy = await page.evaluate(async (n) => {
      const key = (await caches.keys()).find((k) => k.startsWith('contrail-'));
      const cache = await caches.open(key);
      const hit = await cache.match(n);
      return { files: (await cache.keys()).length, text: hit ? await hit.text() : null };
    }, name);
    return { requests: stats.requests, bytes: stats.bytes, copy };
  } finally {
    await context.close();
    server.close();
  }
}

async function run(browser, report) {
  const failures = [];
  const site = path.join(lib.root, 'build/web');
  const siteFiles = fs.readdirSync(site, { recursive: true })
    .filter((f) => fs.statSync(path.join(site, f)).isFile() && f !== 'sw.js')
    // A language's glyphs are cached when that language is first chosen.
    .filter((f) => !f.startsWith('fonts' + path.sep));

  const first = await visit(browser, null, 'contrail.wasm');
  // The browser asks again by itself for an image it shows in two places (the
  // loading screen's icon and the tab's), whoever caches: those count once.
  const downloads = (dests) => dests.filter((d) => d !== 'image').length + (dests.includes('image') ? 1 : 0);
  const twice = Object.entries(first.requests).filter(([, d]) => downloads(d) > 1)
    .map(([p, d]) => `${p} ${downloads(d)} times`);
  check(failures, twice.length === 0,
        `a first visit from a no-cache host downloads each file once (${twice.join(', ') || 'none twice'})`);
  // Every file of the site but the glyphs, and the site's root.
  check(failures, first.copy.files === siteFiles.length + 1,
        `the offline copy holds every file of the site (${first.copy.files} of ${siteFiles.length + 1})`);
  report.figures = report.figures || {};
  report.figures['first visit download, compressed, no-cache host (page and offline copy)'] =
    `${(first.bytes / 1e6).toFixed(2)} MB`;

  // The host deployed between the page's fetch of page.js and the service
  // worker's: the browser's copy is the older build's.
  const real = fs.readFileSync(path.join(site, 'page.js'), 'utf8');
  let served = 0;
  const older = (p, body) => (p === '/page.js' && served++ === 0 ? Buffer.concat([body, Buffer.from('\n// older\n')]) : body);
  const deployed = await visit(browser, older, 'page.js');
  check(failures, deployed.copy.text === real && deployed.requests['/page.js'].length === 2,
        'a file the browser kept from an older build is downloaded anew for the offline copy ' +
        `(asked for ${deployed.requests['/page.js'].length} times, the copy ${deployed.copy.text === real ? 'is' : 'is not'} this build's)`);
  check(failures, deployed.requests['/contrail.wasm'].length === 1, 'the files that are this build\'s are still downloaded once');
  return failures.length;
}

module.exports = { run };
