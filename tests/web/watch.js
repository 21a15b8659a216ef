// SPDX-License-Identifier: MIT
// The watch screen in the browser: a game recorded natively, opened from its
// #replay= link, plays to the same state the native game came to, and its
// Share makes the same link again; leaving it brings back the player's own
// game; a replay dropped on the page or chosen with Ctrl+O opens the same
// screen, and a file that is no replay says so.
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

// Waits until `test` holds in the page, across the navigations on the way.
async function settle(page, test, arg, ms = 30000) {
  const until = Date.now() + ms;
  while (Date.now() < until) {
    try {
      if (await page.evaluate(test, arg)) return true;
    } catch (e) {
      // The page went on to another document meanwhile.
    }
    await page.waitForTimeout(200);
  }
  return false;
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
  // Escape leaves for the player's own game, on the page's address without the replay.
  await page.keyboard.press('Escape');
  const own = base + 'index.html?trace=console';
  check(failures, await settle(page, () => window.contrailFirstFrameMs !== undefined && !window.contrailWatching) &&
                  page.url() === own,
        `leaving the watch screen opens the player's own game (${page.url()})`);

  // From the player's page: a file dropped on it, or chosen with Ctrl+O.
  const kNotAReplay = 'This file is not a replay that can be watched.';
  const drop = (bytes) => page.evaluate((data) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], 'game.replay', { type: 'application/octet-stream' }));
    for (const type of ['dragover', 'drop']) {
      window.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }
  }, Array.from(bytes));
  const choose = async (bytes) => {
    const [chooser] = await Promise.all([page.waitForEvent('filechooser', { timeout: 5000 }),
                                         page.keyboard.press('Control+o')]);
    await chooser.setFiles({ name: 'game.replay', mimeType: 'application/octet-stream', buffer: bytes });
  };
  const junk = Buffer.from('not a replay at all\n');
  for (const [what, open, bytes, watched] of [['a replay dropped on the page', drop, recorded.bytes, true],
                                               ['a replay chosen with Ctrl+O', choose, recorded.bytes, true],
                                               ['a dropped file that is no replay', drop, junk, false]]) {
    await page.goto(own);
    await page.waitForFunction(() => window.contrailFirstFrameMs !== undefined, null, { timeout: 30000 });
    let opened;
    try {
      await open(bytes);
      const hash = '#replay=' + bytes.toString('base64url');
      opened = await settle(page, ([h, w, text]) => location.hash === h &&
        (w ? window.contrailWatching === true && window.contrailFirstFrameMs !== undefined
           : document.getElementById('status').textContent === text), [hash, watched, kNotAReplay]);
    } catch (e) {
      opened = false;
      console.log('  ' + e.message);
    }
    check(failures, opened, watched ? `${what} opens the watch screen` : `${what} says "${kNotAReplay}"`);
  }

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
