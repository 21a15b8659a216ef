// SPDX-License-Identifier: MIT
// The player's page in a phone-sized touch viewport and on a wide desktop
// window: it loads and draws, the policy is accepted with a tap, Play is
// pressed, the plane is steered with one and with two fingers, and the
// coins a game earned are there after a reload.
'use strict';
const fs = require('fs');
const path = require('path');
const lib = require('./lib');
const png = require('./png');

// Where the pictures of the page are left, to be looked at.
const shots = path.join(lib.root, 'build/web-test');

function check(failures, ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures.push(what);
}

async function openGame(context, base, query) {
  const page = await context.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => { lines.push('page error: ' + e.message); console.log('  page error: ' + e.message); });
  page.on('crash', () => console.log('  the page crashed'));
  const started = Date.now();
  await page.goto(base + 'index.html' + (query || ''));
  await page.waitForFunction(() => window.contrailFirstFrameMs !== undefined, null, { timeout: 30000 });
  const firstFrameMs = await page.evaluate(() => window.contrailFirstFrameMs);
  return { page, lines, firstFrameMs, wallMs: Date.now() - started };
}

function waitForLine(game, test, timeoutMs) {
  const until = Date.now() + (timeoutMs || 5000);
  return new Promise((resolve) => {
    const poll = () => {
      const hit = game.lines.find(test);
      if (hit || Date.now() > until) resolve(hit);
      else setTimeout(poll, 50);
    };
    poll();
  });
}

async function state(game) {
  const before = game.lines.length;
  await game.page.evaluate(() => window.contrailState());
  const line = await waitForLine({ lines: game.lines.slice(before) }, (l) => l.includes('"ev":"state"'), 100) ||
               game.lines.slice(before).find((l) => l.includes('"ev":"state"'));
  return line ? JSON.parse(line) : null;
}

async function shot(page, name) {
  fs.mkdirSync(shots, { recursive: true });
  const file = path.join(shots, name);
  const buffer = await page.screenshot({ path: file });
  return png.colourCount(png.decode(buffer));
}

// Median time between animation frames over about two seconds of play.
async function frameMedianMs(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const times = [];
    const step = (t) => {
      times.push(t);
      if (times.length < 120) requestAnimationFrame(step);
      else {
        const d = times.slice(1).map((v, i) => v - times[i]).sort((a, b) => a - b);
        resolve(d[Math.floor(d.length / 2)]);
      }
    };
    requestAnimationFrame(step);
  }));
}

async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y, id]) => ({ x, y, id })) });
}

async function phone(browser, base, report, failures) {
  const W = 540, H = 960;
  const context = await browser.newContext({ viewport: { width: W, height: H }, hasTouch: true, isMobile: true,
                                             deviceScaleFactor: 1 });
  const game = await openGame(context, base, '?trace=console');
  report.figures['request to first drawn frame (phone, 540x960)'] = `${game.firstFrameMs.toFixed(0)} ms`;
  check(failures, (await shot(game.page, 'phone-policy.png')) > 8, 'the phone page draws a frame that is not blank');
  check(failures, !!(await waitForLine(game, (l) => l.includes('"ev":"popup","action":"open","title":"Policy"'))),
        'the policy is asked on the first visit');

  // The policy's own page opens in a new tab, from the site.
  let tab = null;
  const noteTab = (p) => { tab = tab || p; };
  context.on('page', noteTab);
  await lib.tapUntil(game.page, 'PrivacyButton', async () => {
    await game.page.waitForTimeout(700);
    return !!tab;
  });
  context.off('page', noteTab);
  if (tab) await tab.waitForLoadState().catch(() => {});
  check(failures, !!tab && tab.url() === base + 'docs/privacy.html' && /privacy/i.test(await tab.title().catch(() => '')),
        `the privacy policy opens in a new tab (${tab ? tab.url() : 'none'})`);
  if (tab) await tab.close();
  await game.page.bringToFront();

  await game.page.touchscreen.tap(...(await lib.middleOf(game.page, 'AcceptPolicyButton')));
  check(failures, !!(await waitForLine(game, (l) => l.includes('"event":"IsPolicySigned","payload":true'))),
        'a tap on Accept accepts the policy');
  await game.page.waitForTimeout(300);
  await game.page.touchscreen.tap(...(await lib.middleOf(game.page, 'PlayButton')));
  check(failures, !!(await waitForLine(game, (l) => l.includes('"event":"GameStarted","payload":true'))),
        'a tap on Play starts a game');
  // (Headless Chromium lets a page's sound start before any touch, so only
  // the end of it is seen here: sound running and the game's clips played.)
  const sound = await game.page.evaluate(() => window.contrailAudio &&
                                         { state: window.contrailAudio.state(), played: window.contrailAudio.played() });
  check(failures, sound && sound.state === 'running' && sound.played > 0,
        `the game is heard through Web Audio (${JSON.stringify(sound)})`);

  const cdp = await context.newCDPSession(game.page);
  const start = await state(game);
  // One finger on the left half: the plane turns left.
  await touch(cdp, 'touchStart', [[W * 0.2, H * 0.6, 1]]);
  await game.page.waitForTimeout(700);
  const left = await state(game);
  const engineTurn = await game.page.evaluate(() => window.contrailAudio && window.contrailAudio.engineTurn());
  check(failures, engineTurn && engineTurn.steer > 0.5 && engineTurn.pitch > 1.02,
        `the engine rises in a turn (${JSON.stringify(engineTurn)})`);
  // A second finger on the right half while the first stays, then the first lifts.
  await touch(cdp, 'touchStart', [[W * 0.2, H * 0.6, 1], [W * 0.8, H * 0.6, 2]]);
  await game.page.waitForTimeout(200);
  // (The points listed are the fingers still down: finger 1 lifts here.)
  await touch(cdp, 'touchMove', [[W * 0.8, H * 0.6, 2]]);
  await game.page.waitForTimeout(700);
  const right = await state(game);
  await touch(cdp, 'touchEnd', []);
  const yaw = (s) => (s ? s.plane.yaw : NaN);
  const turn = (a, b) => ((yaw(b) - yaw(a) + 540) % 360) - 180;
  check(failures, start && left && turn(start, left) < -5,
        `a finger held on the left turns the plane left (yaw ${yaw(start)} -> ${yaw(left)})`);
  check(failures, left && right && turn(left, right) > 5,
        `with two fingers down, the one left on the right turns it right (yaw ${yaw(left)} -> ${yaw(right)})`);

  // The page losing the focus stops the game where it is, under the pause
  // popup; Resume counts down before it goes on.
  await game.page.evaluate(() => window.dispatchEvent(new Event('blur')));
  const away = await state(game);
  await game.page.waitForTimeout(600);
  const stillAway = await state(game);
  await game.page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await game.page.waitForTimeout(600);
  const back = await state(game);
  check(failures, away && stillAway && back && away.survive_time === stillAway.survive_time &&
                  back.survive_time === stillAway.survive_time &&
                  back.popups.includes('Pause'),
        `the game stands still while the page is away, and after, under the pause popup ` +
        `(survive time ${away && away.survive_time}, ${stillAway && stillAway.survive_time}, ${back && back.survive_time})`);
  // Held under the pause popup, the game is silent; it fades back in as it goes on.
  const level = () => game.page.evaluate(() => window.contrailAudio && window.contrailAudio.level());
  const heldLevel = await level();
  await game.page.touchscreen.tap(...(await lib.middleOf(game.page, 'ResumeButton')));
  // The countdown's three seconds of the game's clock (longer on a loaded machine).
  let going = null;
  for (let i = 0; i < 100 && !(going && back && going.survive_time > back.survive_time); ++i) {
    await game.page.waitForTimeout(200);
    going = await state(game);
  }
  check(failures, going && back && going.survive_time > back.survive_time && !going.popups.includes('Pause'),
        `Resume lets the game go on after its countdown (survive time ${back && back.survive_time} -> ${going && going.survive_time})`);
  await game.page.waitForTimeout(300);
  const goingLevel = await level();
  check(failures, heldLevel < 0.01 && goingLevel > 0.9,
        `the paused game is silent and heard again once it goes on (level ${heldLevel}, then ${goingLevel})`);

  report.figures['frame in play at 540x960 (median animation frame)'] = `${(await frameMedianMs(game.page)).toFixed(1)} ms`;
  report.figures['frame in play at 540x960 (median tick and draw calls)'] =
    `${(await game.page.evaluate(() => Module._contrail_web_frame_ms())).toFixed(1)} ms`;
  check(failures, (await shot(game.page, 'phone-play.png')) > 8, 'play is drawn');
  await context.close();
}

// A wide desktop window at twice the density, on a first visit: the game is
// letterboxed and drawn sharp, the site is cached for offline play, and what
// the visit downloaded is counted.
async function desktop(browser, base, stats, report, failures) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 2 });
  const bytesBefore = stats.bytes;
  const game = await openGame(context, base, '?trace=console');
  await game.page.waitForTimeout(500);
  check(failures, (await shot(game.page, 'desktop-wide.png')) > 8, 'a wide desktop window draws the game letterboxed');

  // The mouse is a finger, the arrow keys and A / D steer. (The game's
  // screen is portrait in the middle of the window here, the world going on
  // beside it.)
  await game.page.mouse.click(...(await lib.middleOf(game.page, 'AcceptPolicyButton')));
  check(failures, !!(await waitForLine(game, (l) => l.includes('"event":"IsPolicySigned","payload":true'))),
        'a click on Accept accepts the policy');
  await game.page.waitForTimeout(300);
  await game.page.mouse.click(...(await lib.middleOf(game.page, 'PlayButton')));
  check(failures, !!(await waitForLine(game, (l) => l.includes('"event":"GameStarted","payload":true'))),
        'a click on Play starts a game');
  const yaw = async () => { const st = await state(game); return st ? st.plane.yaw : NaN; };
  const turn = (a, b) => ((b - a + 540) % 360) - 180;
  const y0 = await yaw();
  await game.page.keyboard.down('ArrowLeft');
  await game.page.waitForTimeout(500);
  await game.page.keyboard.up('ArrowLeft');
  const y1 = await yaw();
  await game.page.keyboard.down('d');
  await game.page.waitForTimeout(500);
  await game.page.keyboard.up('d');
  const y2 = await yaw();
  check(failures, turn(y0, y1) < -5 && turn(y1, y2) > 5, `Left turns the plane left and D right (yaw ${y0} -> ${y1} -> ${y2})`);
  const canvas = await game.page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { width: c.width, height: c.height, cssWidth: c.clientWidth, cssHeight: c.clientHeight };
  });
  // At most 2x, and within the page's bound on the drawing buffer's pixels
  // (web_runner.cpp), never below the page's own pixels.
  const density = Math.max(1, Math.min(2, Math.sqrt(850000 / (canvas.cssWidth * canvas.cssHeight))));
  check(failures, Math.abs(canvas.width - Math.round(canvas.cssWidth * density)) <= 1 &&
                  Math.abs(canvas.height - Math.round(canvas.cssHeight * density)) <= 1,
        `the canvas is drawn at the capped density (${canvas.width}x${canvas.height} pixels for ` +
        `${canvas.cssWidth}x${canvas.cssHeight} points at 2x)`);
  await game.page.evaluate(() => navigator.serviceWorker.ready);
  await game.page.waitForTimeout(300);
  report.figures['first visit download, compressed (page and service worker cache)'] =
    `${((stats.bytes - bytesBefore) / 1e6).toFixed(2)} MB`;
  // Offline after the first visit: the page and the game come from the cache.
  await context.setOffline(true);
  await game.page.reload();
  await game.page.waitForFunction(() => window.contrailFirstFrameMs !== undefined, null, { timeout: 30000 });
  check(failures, (await shot(game.page, 'desktop-offline.png')) > 8, 'the game loads and draws offline after a visit');
  await context.close();
}

async function coinsKept(browser, base, failures) {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  // The autopilot earns coins into the page's store...
  const run = await lib.runHeadless(context.browser(), base, 'headless=1&autopilot=1&games=2&seed=7', 120000, context);
  const summary = run.out.find((l) => l.startsWith('summary:')) || '';
  const earned = Number((summary.match(/coins (\d+)/) || [])[1]);
  // ...which the player's game finds, and finds again after a reload.
  const coins = async (page) => page.evaluate(() => JSON.parse(FS.readFile('/store/contrail/prefs.json', { encoding: 'utf8' })).int.Coin);
  const game = await openGame(context, base, '');
  const first = await coins(game.page);
  await game.page.reload();
  await game.page.waitForFunction(() => window.contrailFirstFrameMs !== undefined, null, { timeout: 30000 });
  const again = await coins(game.page);
  check(failures, earned > 0 && first === earned && again === earned,
        `the coins earned (${earned}) are in the store (${first}) and still there after a reload (${again})`);

  // A damaged store: kept aside, and the game starts from fresh preferences.
  await game.page.evaluate(() => new Promise((resolve) => {
    FS.writeFile('/store/contrail/prefs.json', '{"int":{"Coin":');
    FS.syncfs(false, resolve);
  }));
  await game.page.reload();
  await game.page.waitForFunction(() => window.contrailFirstFrameMs !== undefined, null, { timeout: 30000 });
  await game.page.waitForTimeout(300);
  const files = await game.page.evaluate(() => FS.readdir('/store/contrail').filter((f) => f.startsWith('prefs')));
  const kept = await game.page.evaluate((names) => names.map((n) => FS.readFile('/store/contrail/' + n, { encoding: 'utf8' }))
                                        .some((t) => t === '{"int":{"Coin":'), files);
  check(failures, kept && (await shot(game.page, 'phone-fresh-store.png')) > 8,
        `a damaged store is kept aside (${files.join(', ')}) and the game starts afresh`);
  await context.close();
}

// The loading screen: the game's title and icon, and the progress of all it
// fetches (the WebAssembly held back here, so that the screen is seen
// while it waits); each file is fetched once, and the screen goes with the
// first frame.
async function loading(browser, base, failures) {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 }, serviceWorkers: 'block' });
  const fetched = {};
  context.on('request', (r) => {
    const name = r.url().replace(base, '');
    fetched[name] = (fetched[name] || 0) + 1;
  });
  // The WebAssembly held back for a second.
  await context.route('**/contrail.wasm', async (route) => {
    const response = await route.fetch();
    const body = await response.body();
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await route.fulfill({ response, body });
  });
  const page = await context.newPage();
  await page.goto(base + 'index.html');
  const during = await page.evaluate(() => ({
    title: document.querySelector('#loader h1').textContent,
    icon: document.querySelector('#loader img').naturalWidth,
    text: document.getElementById('loader-text').textContent,
  }));
  await page.waitForFunction(() => window.contrailFirstFrameMs !== undefined, null, { timeout: 30000 });
  const after = await page.evaluate(() => ({ hidden: document.getElementById('loader').hidden,
                                             times: window.contrailLoadTimes }));
  check(failures, during.title === 'Contrail' && during.icon > 0, `the loading screen shows the title and the icon (${JSON.stringify(during)})`);
  const percent = /^Downloading… (\d+) %$/.exec(during.text);
  check(failures, !!percent && Number(percent[1]) < 100,
        `while the WebAssembly downloads, the loading screen shows the share of everything fetched ("${during.text}")`);
  const once = ['contrail.js', 'contrail.wasm', 'contrail.data'].every((f) => fetched[f] === 1);
  check(failures, once, `the code, the WebAssembly and the data are each fetched once (${JSON.stringify(fetched)})`);
  check(failures, after.hidden && after.times.compiled <= after.times.started,
        `the loading screen goes with the first frame (${JSON.stringify(after)})`);
  // The manifest's icons: each at the size it claims, both shapes at each
  // size; a maskable one fills its square to the corners (a launcher cuts
  // it), the other is the rounded square, clear in its corners.
  const icons = await page.evaluate(async () => {
    const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
    return Promise.all(manifest.icons.map(async (icon) => {
      const img = new Image();
      img.src = new URL(icon.src, document.baseURI).href;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return { src: icon.src, sizes: icon.sizes, purpose: icon.purpose, width: img.naturalWidth,
               height: img.naturalHeight, corner: g.getImageData(0, 0, 1, 1).data[3],
               middle: Array.from(g.getImageData(c.width >> 1, c.height >> 1, 1, 1).data) };
    }));
  });
  const sized = icons.every((i) => i.sizes === `${i.width}x${i.height}`);
  const shapes = icons.every((i) => (i.purpose === 'maskable' ? i.corner === 255 : i.purpose === 'any' && i.corner === 0));
  const bothAtEach = [...new Set(icons.map((i) => i.sizes))].every(
    (size) => ['any', 'maskable'].every((p) => icons.some((i) => i.sizes === size && i.purpose === p)));
  // The middle of the game's icon is its red plane, not a flat picture.
  const drawn = icons.every((i) => i.middle[0] > i.middle[1] + 80 && i.middle[3] === 255);
  check(failures, icons.length >= 4 && sized && shapes && bothAtEach && drawn,
        `the manifest lists the game's icon at each size, maskable too (${JSON.stringify(icons)})`);
  await context.close();
}

async function run(browser, base, stats, report) {
  report.figures = report.figures || {};
  const failures = [];
  for (const [what, part] of [['the phone page', () => phone(browser, base, report, failures)],
                              ['the desktop page', () => desktop(browser, base, stats, report, failures)],
                              ['the reload', () => coinsKept(browser, base, failures)],
                              ['the loading screen', () => loading(browser, base, failures)]]) {
    const before = failures.length;
    await lib.retryingCrashes(what, async () => {
      failures.length = before;
      await part();
    });
  }
  return failures.length;
}

module.exports = { run };
