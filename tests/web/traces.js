// SPDX-License-Identifier: MIT
// The same seed and script give the same game natively and in the browser:
// each scenario script and several autopilot runs go through both, and their
// standard output (trace lines and the autopilot's lines), error lines and
// exit status must agree byte for byte.
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const lib = require('./lib');

const scriptsDir = path.join(__dirname, 'scripts');

function runNative(binary, args, keptDir, trace = true, env = {}) {
  const dir = keptDir || fs.mkdtempSync(path.join(os.tmpdir(), 'contrail-web-native-'));
  const started = process.hrtime.bigint();
  const r = spawnSync(binary, ['--headless', ...args, '--data-dir', path.join(dir, 'data'), ...(trace ? ['--trace', '-'] : [])],
                      { cwd: scriptsDir, encoding: 'utf8', maxBuffer: 1 << 30, env: { ...process.env, ...env } });
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  if (!keptDir) fs.rmSync(dir, { recursive: true, force: true });
  const lines = (t) => t.split('\n').filter((l) => l.length > 0);
  // A process ended by a signal has the status a shell gives it (128 + the
  // signal's number: 137 for the `kill` command's SIGKILL).
  const status = r.status !== null ? r.status : 128 + (os.constants.signals[r.signal] || 0);
  return { status, out: lines(r.stdout), err: lines(r.stderr), seconds };
}

function firstDifference(a, b) {
  for (let i = 0; i < Math.max(a.length, b.length); ++i) {
    if (a[i] !== b[i]) return { line: i + 1, native: a[i], browser: b[i] };
  }
  return null;
}

// Each case: the command line's options and the page's query for the same run.
function cases() {
  const list = [];
  for (const file of fs.readdirSync(scriptsDir).filter((f) => f.endsWith('.txt')).sort()) {
    list.push({ name: 'script ' + file, args: ['--seed', '3', '--script', file],
                query: 'headless=1&seed=3&trace=console&script=/test-scripts/' + file });
  }
  for (const seed of [1, 7, 42]) {
    list.push({ name: 'autopilot seed ' + seed, args: ['--seed', String(seed), '--autopilot', '--games', '3'],
                query: `headless=1&seed=${seed}&autopilot=1&games=3&trace=console` });
  }
  list.push({ name: 'autopilot 600 s', long: true,
              args: ['--seed', '1', '--autopilot', '--games', '1000', '--max-seconds', '600'],
              query: 'headless=1&seed=1&autopilot=1&games=1000&max-seconds=600&trace=console' });
  return list;
}

// Runs that follow one another on the same stored data (data=NAME in the
// page, one --data-dir natively): the second finds what the first saved.
const kCarried = ['first_flight.txt', 'returning.txt'];

async function runCarried(browser, base, native) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'contrail-web-native-'));
  const context = await browser.newContext();
  const n = { status: 0, out: [], err: [] }, b = { status: 0, out: [], err: [] };
  try {
    for (const file of kCarried) {
      const one = runNative(native, ['--seed', '5', '--script', file], dir);
      const two = await lib.runHeadless(browser, base, `headless=1&seed=5&trace=console&data=carried&script=/test-scripts/${file}`,
                                        120000, context);
      for (const [all, r] of [[n, one], [b, two]]) {
        all.out.push(...r.out);
        all.err.push(...r.err);
        all.status = Math.max(all.status, r.status);
      }
    }
  } finally {
    await context.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  return { n, b };
}

// Games recorded natively (each scenario script's that plays one, an
// autopilot game, and a game played in a window under Xvfb with real keys
// when xdotool is there), each re-simulated natively and in the browser.
function replayCases(native) {
  const list = [];
  const keep = (name, dataDir) => {
    const from = path.join(dataDir, 'replays', 'last.replay');
    if (!fs.existsSync(from)) return;
    fs.copyFileSync(from, path.join(lib.replaysDir, name + '.replay'));
    list.push({ name: 'replay of ' + name, args: ['--replay', path.join(lib.replaysDir, name + '.replay')],
                query: `headless=1&trace=console&replay=/test-replays/${name}.replay` });
  };
  // The last one continues after the 3 s test advert a player sees, not the
  // scripts' video that ends on the next frame.
  const recorded = [['first_flight.txt'], ['continue.txt'], ['touches.txt'], ['joystick.txt'],
                    ['continue.txt', 'continue-3s-advert', { CONTRAIL_TEST_ADVERT_SECONDS: '3' }]];
  for (const [file, name, env] of recorded) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'contrail-web-record-'));
    runNative(native, ['--seed', '3', '--script', file], dir, false, env);
    keep(name || file.replace('.txt', ''), path.join(dir, 'data'));
    fs.rmSync(dir, { recursive: true, force: true });
  }
  const auto = fs.mkdtempSync(path.join(os.tmpdir(), 'contrail-web-record-'));
  runNative(native, ['--seed', '7', '--autopilot', '--games', '1'], auto, false);
  keep('autopilot-7', path.join(auto, 'data'));
  fs.rmSync(auto, { recursive: true, force: true });
  const drive = path.join(lib.root, 'tests', 'desktop', 'drive_window.sh');
  const has = (p) => spawnSync('sh', ['-c', `command -v ${p}`]).status === 0;
  if (has('xvfb-run') && has('xdotool')) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'contrail-web-window-'));
    fs.mkdirSync(path.join(dir, 'data'));
    fs.writeFileSync(path.join(dir, 'data', 'prefs.json'), '{"int":{"IsPolicySigned":1,"IsFirstLaunch":1},"float":{},"string":{}}');
    spawnSync('xvfb-run', ['-a', '-s', '-screen 0 540x960x24', 'sh', drive, native, path.join(dir, 'data')], { timeout: 60000 });
    keep('window', path.join(dir, 'data'));
    fs.rmSync(dir, { recursive: true, force: true });
  }
  return list;
}

async function run(browser, base, native, report) {
  let failures = 0;
  const all = cases().concat(replayCases(native));
  all.push({ name: 'scripts one after another on the same stored data', carried: true });
  for (const c of all) {
    let n, b;
    if (c.carried) {
      ({ n, b } = await lib.retryingCrashes(c.name, () => runCarried(browser, base, native)));
    } else {
      n = runNative(native, c.args);
      b = await lib.retryingCrashes(c.name, () => lib.runHeadless(browser, base, c.query));
    }
    const problems = [];
    if (n.status !== b.status) problems.push(`exit status ${n.status} natively, ${b.status} in the browser`);
    const out = firstDifference(n.out, b.out);
    if (out) problems.push(`output line ${out.line} differs:\n    native:  ${out.native}\n    browser: ${out.browser}`);
    const err = firstDifference(n.err, b.err);
    if (err) problems.push(`error line ${err.line} differs:\n    native:  ${err.native}\n    browser: ${err.browser}`);
    if (n.out.length === 0) problems.push('the native run wrote nothing');
    if (problems.length) {
      ++failures;
      console.log(`FAIL ${c.name}\n  ${problems.join('\n  ')}`);
    } else {
      console.log(`ok   ${c.name} (${n.out.length} lines, exit ${n.status})`);
    }
    if (c.long) {
      // The speed figure: the same run without a trace (whose thousands of
      // console lines cost the browser's test driver more than the game),
      // both without loading (the program's own run; the native process's
      // start is a few milliseconds).
      const quietQuery = c.query.replace('&trace=console', '');
      report.longNativeSeconds = runNative(native, c.args, undefined, false).seconds;
      report.longBrowserSeconds = (await lib.runHeadless(browser, base, quietQuery)).runSeconds;
    }
  }
  return failures;
}

module.exports = { run };
