// SPDX-License-Identifier: MIT
// The watch screen in the browser: a game recorded natively, opened from its
// #replay= link, plays to the same state the native game came to, and its
// Share makes the same link again.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const lib = require('./lib');

const kScript = 'wait 0.2\nclick AcceptPolicyButton\nwait 0.3\nclick PlayButton\nwait 25\nclick DeclineButton\n';

function check(failures, ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures.push(what);
}

// The game natively: its replay's bytes, and its state line at the end.
function recordNatively(native) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'contrail-watch-web-'));
  try {
    fs.writeFileSync(path.join(dir, 'play.txt'), kScript + 'state\n');
    childProcess.execFileSync(native, ['--headless', '--seed', '3', '--data-dir', path.join(dir, 'data'),
      '--script', path.join(dir, 'play.txt'), '--trace', path.join(dir, 'trace.jsonl')]);
    const states = fs.readFileSync(path.join(dir, 'trace.jsonl'), 'utf8').split('\n')
      .filter((l) => l.includes('"ev":"state"'));
    return { bytes: fs.readFileSync(path.join(dir, 'data', 'replays', 'last.replay')),
             state: JSON.parse(states[states.length - 1]) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function withoutTime(state) {
  const copy = Object.assign({}, state);
  delete copy.t;
  return JSON.stringify(copy);
}

async function run(browser, base, native) {
  const failures = [];
  const recorded = recordNatively(native);
  const link = base + 'index.html#replay=' + recorded.bytes.toString('base64url');
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: base });
  const page = await context.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  // The page's own trace lines, for the state the watched game shows.
  await page.goto(link.replace('index.html#', 'index.html?trace=console#'));
  await page.waitForFunction(() => window.contrailFirstFrameMs !== undefined, null, { timeout: 30000 });
  check(failures, await page.evaluate(() => window.contrailWatching === true), 'a #replay= link opens the watch screen');
  await page.waitForTimeout(1500);
  fs.mkdirSync(path.join(lib.root, 'build/web-test'), { recursive: true });
  await page.screenshot({ path: path.join(lib.root, 'build/web-test/watch.png') });
  // 4x to the end.
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('ArrowUp');
  let state = null;
  const until = Date.now() + 60000;
  while (Date.now() < until) {
    await page.waitForTimeout(500);
    const before = lines.length;
    await page.evaluate(() => window.contrailState());
    const line = lines.slice(before).find((l) => l.includes('"ev":"state"'));
    state = line ? JSON.parse(line) : null;
    if (state && state.menu && !state.game_started) break;
  }
  await page.screenshot({ path: path.join(lib.root, 'build/web-test/watch-end.png') });
  check(failures, state && withoutTime(state) === withoutTime(recorded.state),
        'the watched game ends in the state the native game ended in' +
        (state ? '' : ' (no state line)'));
  await page.keyboard.press('s');
  await page.waitForTimeout(300);
  const shared = await page.evaluate(() => window.contrailSharedLink);
  check(failures, shared === link, 'Share makes the link the watch was opened from');
  const bad = await context.newPage();
  await bad.goto(base + 'index.html#replay=@@@');
  await bad.waitForFunction(() => document.getElementById('status').textContent !== '' &&
                                  !document.getElementById('status').textContent.startsWith('Loading'),
                            null, { timeout: 30000 }).catch(() => {});
  const said = await bad.evaluate(() => document.getElementById('status').textContent);
  check(failures, /damaged/.test(said), `a damaged link says so ("${said}")`);
  await context.close();
  return failures.length;
}

module.exports = { run };
