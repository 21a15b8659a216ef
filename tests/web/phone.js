// SPDX-License-Identifier: MIT
// The page as a phone app, on the narrowest supported phone and a common one
// (360 x 780 and 390 x 844, touch, 3x): coming back to a hidden page pauses
// and resumes only through the countdown, the phone's Back is the game's
// Back, a phone held sideways covers a paused game, a declined consent says
// why and offers the question again, and the drawing buffer's density is
// capped.
'use strict';
const fs = require('fs');
const path = require('path');
const lib = require('./lib');

const shots = path.join(lib.root, 'build/web-test');

// The page's cap on its drawing buffer (web_runner.cpp): at most 2x, and
// within this many pixels at first.
const kMostDensity = 2;
const kFirstPixelBound = 850000;

function check(failures, ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures.push(what);
}

async function open(context, base) {
  const page = await context.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => { lines.push('page error: ' + e.message); console.log('  page error: ' + e.message); });
  await page.goto(base + 'index.html?trace=console');
  await page.waitForFunction(() => window.contrailFirstFrameMs !== undefined, null, { timeout: 30000 });
  await page.waitForTimeout(300);
  return { page, lines };
}

const rect = (game, name) => lib.drawnRect(game.page, name);

async function tap(game, name) {
  const [x, y] = await lib.middleOf(game.page, name);
  await game.page.touchscreen.tap(x, y);
}

function popups(game) {
  return game.lines.filter((l) => l.includes('"ev":"popup"')).map((l) => {
    const p = JSON.parse(l);
    return p.action + ' ' + p.title;
  });
}

// The game's own clock (the survive time), which stands still while paused.
async function gameTime(game) {
  const before = game.lines.length;
  await game.page.evaluate(() => window.contrailState());
  for (let i = 0; i < 20; ++i) {
    const line = game.lines.slice(before).find((l) => l.includes('"ev":"state"'));
    if (line) return JSON.parse(line).survive_time;
    await game.page.waitForTimeout(25);
  }
  return NaN;
}

// Polls `test` until it gives something true, or the time is up (null).
async function until(test, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await test();
    if (value || Date.now() > end) return value || null;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The page hidden and shown again with no frame drawn between (a phone's
// other app in front; browsers draw nothing for a hidden page).
function hideAndShow(game) {
  return game.page.evaluate(() => {
    const set = (hidden) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    };
    set(true);
    set(false);
  });
}

async function phone(browser, base, width, height, failures, report) {
  const where = `${width}x${height}`;
  const context = await browser.newContext({ viewport: { width, height }, hasTouch: true, isMobile: true,
                                             deviceScaleFactor: 3 });
  const game = await open(context, base);

  // The density cap, on the drawing buffer's own size.
  const canvas = await game.page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { width: c.width, height: c.height, cssWidth: c.clientWidth, cssHeight: c.clientHeight };
  });
  const density = canvas.width / canvas.cssWidth;
  const expected = Math.min(kMostDensity, Math.sqrt(kFirstPixelBound / (canvas.cssWidth * canvas.cssHeight)));
  check(failures, Math.abs(density - expected) < 0.02 && canvas.width * canvas.height <= kFirstPixelBound * 1.01,
        `${where} at 3x: the canvas is drawn at ${density.toFixed(2)}x (${canvas.width}x${canvas.height}), ` +
        `within the pixel bound`);

  // Declining the consent: the page says why, and offers the question again.
  await lib.tapUntil(game.page, 'RejectPolicyButton', () =>
    game.page.waitForFunction(() => !document.getElementById('gate').hidden, null, { timeout: 700 })
      .then(() => true, () => false));
  const gate = await game.page.evaluate(() => {
    const g = document.getElementById('gate');
    return g.hidden ? '' : g.innerText;
  });
  check(failures, /cannot be played without your consent/.test(gate),
        `${where}: a declined consent says the game cannot be played without it`);
  if (width === 390) await game.page.screenshot({ path: path.join(shots, 'phone-declined.png') });
  const asked = popups(game).filter((p) => p === 'open Policy').length;
  await game.page.click('#gate button');
  await game.page.waitForFunction(() => window.contrailFirstFrameMs !== undefined, null, { timeout: 30000 });
  await game.page.waitForTimeout(500);
  check(failures, popups(game).filter((p) => p === 'open Policy').length === asked + 1,
        `${where}: the way back asks for the consent again`);

  const policyCloses = popups(game).filter((p) => p === 'close Policy').length;
  await lib.tapUntil(game.page, 'AcceptPolicyButton', async () => {
    await game.page.waitForTimeout(400);
    return popups(game).filter((p) => p === 'close Policy').length > policyCloses;
  });

  // Touch targets, measured where the game draws them: the volume steps take
  // 44 points at least; the keyboard's focus ring and the Controls screen wait
  // for a key.
  check(failures, !(await rect(game, 'FocusRing')), `${where}: no focus ring on a touch screen`);
  await tap(game, 'SettingsButton');
  await game.page.waitForTimeout(600);
  const sizes = [];
  for (const name of ['MusicVolumeDownHitArea', 'MusicVolumeUpHitArea', 'SoundsVolumeDownHitArea',
                      'SoundsVolumeUpHitArea']) {
    const r = await rect(game, name);
    sizes.push(r ? Math.min(r[2], r[3]) : 0);
  }
  const settingsWindow = await rect(game, 'SettingsPopup');
  const value = await rect(game, 'MusicVolumeValue');
  check(failures, Math.min(...sizes) >= 44, `${where}: the volume steps take taps over ${Math.min(...sizes).toFixed(1)} points`);
  check(failures, value && settingsWindow && value[0] + value[2] <= settingsWindow[0] + settingsWindow[2],
        `${where}: the volume's percentage is inside the settings`);
  if (width === 360) await game.page.screenshot({ path: path.join(shots, 'phone-settings.png') });
  check(failures, !(await rect(game, 'ControlsButton')), `${where}: no Controls screen for a finger`);
  await game.page.keyboard.press('ArrowDown');
  let ring = null, controls = null;
  for (let i = 0; i < 20 && !(ring && controls); ++i) {
    await game.page.waitForTimeout(100);
    ring = await rect(game, 'FocusRing');
    controls = await rect(game, 'ControlsButton');
  }
  check(failures, !!ring && !!controls,
        `${where}: a key brings the focus ring (${!!ring}) and the Controls screen (${!!controls})`);
  await tap(game, 'CloseSettingsButton');
  await game.page.waitForTimeout(600);

  await tap(game, 'PlayButton');
  await game.page.waitForTimeout(800);
  check(failures, await game.page.evaluate(() => window.contrailFullscreenAsked === true),
        `${where}: the first Play asks for the whole screen`);

  // Hidden and back: the pause popup, and the game stands still until its countdown has run.
  const opened = () => popups(game).filter((p) => p === 'open Pause').length;
  const pausesBefore = opened();
  await hideAndShow(game);
  await until(() => opened() === pausesBefore + 1, 5000);
  const t0 = await gameTime(game);
  await game.page.waitForTimeout(500);
  const t1 = await gameTime(game);
  check(failures, opened() === pausesBefore + 1 && t0 === t1,
        `${where}: coming back to a hidden page finds the game paused (t ${t0}, ${t1})`);
  await tap(game, 'ResumeButton');
  // The countdown shows while the game still stands, then it goes on (the
  // waits are long: a loaded machine draws slowly, and the game's clock
  // takes at most a tenth of a second a frame).
  const counting = await until(() => rect(game, 'ResumeCountdown'), 5000);
  const t2 = await gameTime(game);
  const t3 = await until(async () => { const t = await gameTime(game); return t > t2 ? t : null; }, 20000);
  check(failures, counting && t2 === t1 && t3 > t2,
        `${where}: Resume counts down before the game goes on (t ${t2}, then ${t3})`);

  // The phone's Back: in play it pauses, on a popup it closes it; the page stays.
  const url = game.page.url();
  const last = () => popups(game)[popups(game).length - 1];
  await game.page.goBack().catch(() => {});
  const paused = await until(() => last() === 'open Pause', 5000);
  await game.page.goBack().catch(() => {});
  const closed = await until(() => last() === 'close Pause', 5000);
  check(failures, game.page.url() === url && paused && closed,
        `${where}: Back pauses in play, then closes the pause popup (${popups(game).slice(-2).join(', ')})`);
  // The countdown again, until the game goes on.
  const t4 = await gameTime(game);
  await until(async () => (await gameTime(game)) > t4, 20000);

  // Sideways: a screen over the paused game asks to turn the phone upright.
  const pausesSideways = opened();
  await game.page.setViewportSize({ width: height, height: width });
  const turned = await until(() => game.page.evaluate(() => !document.getElementById('turn').hidden), 5000);
  await until(() => opened() === pausesSideways + 1, 5000);
  if (width === 390) await game.page.screenshot({ path: path.join(shots, 'phone-sideways.png') });
  await game.page.setViewportSize({ width, height });
  await game.page.waitForTimeout(400);
  const upright = await game.page.evaluate(() => document.getElementById('turn').hidden);
  check(failures, turned && upright && opened() === pausesSideways + 1,
        `${where}: held sideways, the page covers a paused game until it is upright again`);
  if (width === 390) {
    await game.page.screenshot({ path: path.join(shots, 'phone-paused.png') });
    report.figures['frame in play at 390x844 at 3x (tick and draw calls)'] =
      `${(await game.page.evaluate(() => Module._contrail_web_frame_ms())).toFixed(1)} ms`;
  }
  await context.close();
}

async function run(browser, base, report) {
  report.figures = report.figures || {};
  fs.mkdirSync(shots, { recursive: true });
  const failures = [];
  for (const [width, height] of [[360, 780], [390, 844]]) {
    const before = failures.length;
    await lib.retryingCrashes(`the ${width}x${height} phone`, async () => {
      failures.length = before;
      await phone(browser, base, width, height, failures, report);
    });
  }
  return failures.length;
}

module.exports = { run };
