// SPDX-License-Identifier: MIT
// The page's online path against the real contrail-server, on a private
// PostgreSQL cluster of its own, served from the page's own origin as a
// deployment serves both: the player says yes after the first game, gets a
// player and tickets, loses a game played from a ticket by hand (no
// autopilot), posts its replay, and the server's own re-simulation of that
// replay must give the time the page showed; its rank comes back, and the
// world board shows it.
'use strict';
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const lib = require('./lib');

const shots = path.join(lib.root, 'build/web-test');
const pgCluster = path.join(lib.root, 'scripts/pg-cluster');
const initdb = '/usr/lib/postgresql/15/bin/initdb';

const { check, until } = lib;

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const port = s.address().port;
      s.close(() => resolve(port));
    });
  });
}

// One call straight to the server: [status, parsed body or null].
function call(port, method, p, token) {
  return new Promise((resolve) => {
    const headers = token ? { Authorization: 'Bearer ' + token } : {};
    const req = http.request({ host: '127.0.0.1', port, method, path: p, headers, timeout: 5000 }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        let body = null;
        try { body = JSON.parse(Buffer.concat(chunks).toString()); } catch (e) { body = null; }
        resolve([res.statusCode, body]);
      });
    });
    req.on('timeout', () => req.destroy());
    req.on('error', () => resolve([0, null]));
    req.end();
  });
}

// The private cluster and the server on it, stopped by `stop` whatever
// happened; null (and the reason printed) when this machine has no
// PostgreSQL or no server was built.
async function startServices(native) {
  const binary = path.join(path.dirname(native), 'contrail-server');
  if (!fs.existsSync(initdb)) {
    console.log('skip the page against contrail-server: PostgreSQL 15 is not installed (scripts/setup installs it)');
    return null;
  }
  if (!fs.existsSync(binary)) {
    console.log(`skip the page against contrail-server: ${binary} is not built`);
    return null;
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'contrail-web-server-'));
  const env = Object.assign({}, process.env, { CONTRAIL_PG_FSYNC: 'off', PGPASSFILE: path.join(dir, 'pgpass') });
  const services = { dir, child: null, port: 0, log: path.join(dir, 'server.log') };
  services.stop = async () => {
    if (services.child && services.child.exitCode === null) {
      const ended = new Promise((r) => services.child.once('exit', r));
      services.child.kill('SIGTERM');
      if (!(await Promise.race([ended.then(() => true), new Promise((r) => setTimeout(() => r(false), 10000))]))) {
        services.child.kill('SIGKILL');
        await ended;
      }
    }
    try { execFileSync(pgCluster, ['stop', dir], { env, stdio: 'ignore' }); } catch (e) { /* it never started */ }
    fs.rmSync(dir, { recursive: true, force: true });
  };
  try {
    const db = execFileSync(pgCluster, ['start', dir], { env, encoding: 'utf8' }).trim();
    services.port = await freePort();
    const out = fs.openSync(services.log, 'w');
    services.child = spawn(binary, ['--db', db, '--listen', '127.0.0.1:' + services.port, '--workers', '1'],
                           { env, stdio: ['ignore', out, out] });
    fs.closeSync(out);
    const up = await until(async () => services.child.exitCode === null &&
                                        (await call(services.port, 'GET', '/healthz'))[0] === 200, 20000);
    if (!up) throw new Error('contrail-server did not start: ' + fs.readFileSync(services.log, 'utf8').slice(-2000));
  } catch (e) {
    await services.stop();
    throw e;
  }
  return services;
}

// Answers of the server the page was handed (through the site's proxy),
// by path.
function answers(site, p) {
  return site.stats.api.filter((a) => a.path === p);
}

const opened = (lines, title) => () =>
  lines.some((l) => l.includes(`"ev":"popup","action":"open","title":"${title}"`));

const tap = lib.tapWhenDrawn;

// Steers left and right in turn, as a player weaving between missiles does
// (which ends a game sooner than flying straight), until the game is lost.
async function weaveUntilLost(page, lines, ms) {
  const end = Date.now() + ms;
  let key = 'ArrowLeft';
  while (Date.now() < end) {
    await page.keyboard.down(key);
    await page.waitForTimeout(700);
    await page.keyboard.up(key);
    if (opened(lines, 'GameOver')() || opened(lines, 'Restart')()) return true;
    key = key === 'ArrowLeft' ? 'ArrowRight' : 'ArrowLeft';
  }
  return false;
}

async function play(failures, browser, site, services) {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 }, hasTouch: true });
  const page = await context.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('page error: ' + e.message));
  const origin = site.base.replace(/\/$/, '');
  await page.goto(site.base + 'index.html?trace=console&server=' + encodeURIComponent(origin));
  await page.waitForFunction(() => window.contrailFirstFrameMs !== undefined, null, { timeout: 30000 });
  const count = (text) => lines.filter((l) => l.includes(text)).length;

  // The first game, local: the question comes after it, and nothing went out before.
  await until(opened(lines, 'Policy'), 10000);
  await tap(page, 'AcceptPolicyButton', async () => count('"action":"close","title":"Policy"') > 0);
  await tap(page, 'PlayButton', async () => count('"ev":"game"') > 0);
  await page.waitForTimeout(1000);
  await tap(page, 'PauseButton', async () => count('"action":"open","title":"Pause"') > 0);
  await tap(page, 'QuitToMenuButton', async () => count('"action":"close","title":"Pause"') > 0);
  await until(opened(lines, 'OnlineQuestion'), 5000);
  check(failures, site.stats.api.length === 0, 'nothing reaches the server before the player says yes');
  await tap(page, 'OnlineYesButton', async () => count('"action":"close","title":"OnlineQuestion"') > 0);

  const ready = await until(async () => answers(site, '/v1/tickets').filter((a) => a.status === 201).length >= 3,
                            15000);
  const player = answers(site, '/v1/players').find((a) => a.status === 201);
  check(failures, ready && player, 'the page gets a player and three tickets from the server on its own origin');
  const token = player && player.body && player.body.token;
  const seeds = answers(site, '/v1/tickets').map((a) => a.body && a.body.seed).filter(Boolean);

  // A game from a ticket, steered by hand and lost.
  const before = lines.length;
  await tap(page, 'PlayButton', async () => count('"ev":"game"') > 1);
  const lost = await weaveUntilLost(page, lines, 75000);
  check(failures, lost, 'the game from a ticket is lost within its time');
  const game = lines.slice(before).find((l) => l.includes('"ev":"game"'));
  const seed = game && JSON.parse(game).seed;
  check(failures, seeds.includes(seed), `that game was played from a ticket's seed (${seed})`);
  const reported = lines.slice(before).reverse().find((l) => l.includes('"ev":"leaderboard"'));
  const shown = reported ? JSON.parse(reported).score : -1;
  // The continue the page offers is declined with taps on "No, thanks", the
  // first of them while the popup is still coming up: those the game turns
  // away must not reach the replay either, or the server's re-simulation
  // presses with them and ends the game sooner.
  if (opened(lines, 'GameOver')())
    await tap(page, 'DeclineButton', async () => count('"action":"close","title":"GameOver"') > 0);

  const posted = await until(async () => answers(site, '/v1/runs').some((a) => a.status === 202), 15000);
  const post = answers(site, '/v1/runs').find((a) => a.status === 202);
  check(failures, posted, 'the replay is posted and taken');
  const runId = post && post.body && post.body.run;
  let verified = [0, null];
  await until(async () => {
    verified = await call(services.port, 'GET', '/v1/runs/' + runId);
    return verified[0] === 200 && verified[1].status !== 'pending';
  }, 30000);
  const run = verified[1] || {};
  check(failures, run.status === 'accepted' && run.score === shown,
        `the server's re-simulation gives the page's own time (${run.status}` +
        `${run.reason ? ', ' + run.reason : ''}: the server ${run.score} s, the page ${shown} s)`);

  const ranked = await until(async () => lines.some((l) => l.includes('#1 today')), 40000);
  check(failures, ranked, 'the verified run\'s world rank comes back to the page');
  await page.waitForTimeout(500);
  await page.screenshot({ path: path.join(shots, 'online-server-rank.png') });

  // The world board, from the menu.
  const asked = answers(site, '/v1/boards/best_players').length;
  if (opened(lines, 'Restart')()) await tap(page, 'RestartButton', async () => count('"action":"close","title":"Restart"') > 0);
  await tap(page, 'LeaderboardButton', opened(lines, 'WorldBoard'));
  const boarded = await until(async () => answers(site, '/v1/boards/best_players').length > asked, 10000);
  const board = answers(site, '/v1/boards/best_players').slice(-1)[0];
  const entry = board && board.body && board.body.entries && board.body.entries[0];
  check(failures, boarded && entry && entry.run === runId && entry.score === shown,
        'the world board has the run, with its time');
  check(failures, !token || !lines.some((l) => l.includes(token)), 'the token is in no trace or console line');
  await page.waitForTimeout(800);
  await page.screenshot({ path: path.join(shots, 'online-server-board.png') });
  if (failures.length) console.log(lines.filter((l) => /online|error/i.test(l)).slice(-20).join('\n'));
  await context.close();
}

async function run(browser, native) {
  const failures = [];
  fs.mkdirSync(shots, { recursive: true });
  const services = await startServices(native);
  if (!services) return 0;
  let site = null;
  try {
    site = await lib.serve(null, null, services.port);
    await play(failures, browser, site, services);
  } catch (e) {
    check(failures, false, 'the page against contrail-server: ' + (e && e.message));
  } finally {
    if (site) site.server.close();
    if (failures.length && fs.existsSync(services.log)) console.log(fs.readFileSync(services.log, 'utf8').slice(-3000));
    await services.stop();
  }
  return failures.length;
}

module.exports = { run };
