// SPDX-License-Identifier: MIT
// The browser build against the native program, in Debian's Chromium
// (headless), with the browser tests' server and driver:
//   node bench/web_bench.js [--native build/release/contrail] [--site build/web] [--rounds 5]
// - the 600 s autopilot run, whole runs side by side: the native process from
//   its start to its exit, and the headless page from the request of the
//   page to the end of the run (loading included), and the run alone;
// - the player's page: from the request to the first drawn frame;
// - what the player's page downloads, as the server sends it (gzip): by the
//   first frame, and with the service worker's offline copy.
// The two sides take turns, round by round; medians are quoted with the
// lowest and highest beside them.
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const lib = require('../tests/web/lib');

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 ? process.argv[at + 1] : fallback;
}

const native = path.resolve(option('--native', path.join(lib.root, 'build/release/contrail')));
const site = path.resolve(option('--site', path.join(lib.root, 'build/web')));
const rounds = Number(option('--rounds', '5'));
const runArgs = ['--seed', '1', '--autopilot', '--games', '1000', '--max-seconds', '600'];
const runQuery = 'headless=1&seed=1&autopilot=1&games=1000&max-seconds=600';

function nativeRun() {
  const dir = fs.mkdtempSync(path.join(fs.existsSync('/dev/shm') ? '/dev/shm' : os.tmpdir(), 'contrail-web-bench-'));
  const started = process.hrtime.bigint();
  const r = spawnSync(native, ['--headless', ...runArgs, '--data-dir', path.join(dir, 'data')], { encoding: 'utf8' });
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  fs.rmSync(dir, { recursive: true, force: true });
  if (r.status !== 0) throw new Error(`the native run failed (exit ${r.status}): ${r.stderr}`);
  return seconds;
}

function summary(values, digits, unit) {
  const s = [...values].sort((a, b) => a - b);
  const f = (v) => v.toFixed(digits);
  return `${f(s[Math.floor(s.length / 2)])}${unit} (${f(s[0])}–${f(s[s.length - 1])})`;
}

async function main() {
  const { server, base, stats } = await lib.serve(site);
  const browser = await lib.launch();
  const nativeSeconds = [], pageSeconds = [], runSeconds = [], ratios = [], firstFrames = [];
  let downloaded = 0, withOffline = 0;
  try {
    // One run of each first, so that both sides start warm (the page's code cached, the program's pages in memory).
    nativeRun();
    await lib.runHeadless(browser, base, runQuery);
    for (let r = 0; r < rounds; ++r) {
      const n = nativeRun();
      const b = await lib.runHeadless(browser, base, runQuery);
      if (b.status !== 0) throw new Error(`the page's run failed (exit ${b.status}): ${b.err.join('\n')}`);
      nativeSeconds.push(n);
      pageSeconds.push(b.seconds);
      runSeconds.push(b.runSeconds);
      ratios.push(b.runSeconds / n);

      // A fresh context each time: nothing cached, no service worker yet.
      const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
      const page = await context.newPage();
      const before = stats.bytes;
      await page.goto(base + 'index.html');
      await page.waitForFunction(() => window.contrailFirstFrameMs !== undefined, null, { timeout: 30000 });
      firstFrames.push(await page.evaluate(() => window.contrailFirstFrameMs));
      downloaded = Math.max(downloaded, stats.bytes - before);
      // The service worker, registered once the game's files are in, then
      // fetches its own copy of the site for offline play.
      await page.waitForTimeout(3000);
      withOffline = Math.max(withOffline, stats.bytes - before);
      await context.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`600 s autopilot run, native process:        ${summary(nativeSeconds, 3, ' s')}`);
  console.log(`600 s autopilot run, browser (the run):     ${summary(runSeconds, 3, ' s')}`);
  console.log(`600 s autopilot run, browser (whole page):  ${summary(pageSeconds, 3, ' s')}`);
  console.log(`browser run against native, round by round: ${summary(ratios, 2, '×')}`);
  console.log(`player's page, request to first frame:      ${summary(firstFrames, 0, ' ms')}`);
  console.log(`player's page, downloaded by the first frame (gzip): ${(downloaded / 1e6).toFixed(3)} MB`);
  console.log(`... with the service worker's offline copy:        ${(withOffline / 1e6).toFixed(3)} MB`);
}

main().catch((e) => { console.error(e); process.exit(1); });
