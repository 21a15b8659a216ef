// SPDX-License-Identifier: MIT
// Online scores in the browser, through the page's fetch: with no server to
// reach, the game says it is offline once and plays on; with a stand-in
// server of the test's own on 127.0.0.1, a player who says yes after the
// first game gets a player and tickets, plays from a ticket, posts the
// replay with the token, and sees the world board; and a ?server= that is
// neither this page's site nor this machine is refused.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const lib = require('./lib');

const shots = path.join(lib.root, 'build/web-test');
const kToken = 'web-token-0123456789abcdef';

const { check, until } = lib;

// The contract's calls the game makes, answered as the server would, with
// every call written down. It allows the page's origin to call it.
function standIn() {
  const calls = [];
  let tickets = 0;
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const body = Buffer.concat(chunks);
      const url = new URL(req.url, 'http://x');
      const headers = {
        'Access-Control-Allow-Origin': '*',
        'Access-Control-Allow-Headers': 'Authorization, Content-Type',
        'Access-Control-Allow-Methods': 'GET, POST, PUT, DELETE',
      };
      if (req.method === 'OPTIONS') { res.writeHead(204, headers); res.end(); return; }
      calls.push({ method: req.method, path: url.pathname, auth: req.headers.authorization || '', body });
      const json = (status, value) => {
        res.writeHead(status, Object.assign({ 'Content-Type': 'application/json' }, headers));
        res.end(JSON.stringify(value));
      };
      const route = req.method + ' ' + url.pathname;
      if (route === 'POST /v1/players') return json(201, { player: 'web1', token: kToken, name: 'Pilot 77' });
      if (route === 'POST /v1/tickets') {
        return json(201, { ticket: 'wt' + (++tickets), seed: String(1000 + tickets), expires: '2027-01-05T00:00:00.000Z' });
      }
      if (route === 'POST /v1/runs') return json(202, { run: 'wr1', status: 'pending' });
      if (route === 'GET /v1/runs/wr1') {
        return json(200, { run: 'wr1', player: 'web1', name: 'Pilot 77', status: 'accepted', reason: null, score: 2, coins: 0 });
      }
      if (route === 'GET /v1/boards/best_players') {
        return json(200, { period: url.searchParams.get('period'), starts: null, total: 2, entries: [
          { rank: 1, player: 'p9', name: 'Pilot 9', score: 40, run: 'wr9' },
          { rank: 2, player: 'web1', name: 'Pilot 77', score: 2, run: 'wr1' }] });
      }
      if (route === 'GET /v1/boards/best_players/me') {
        return json(200, { period: 'day', starts: null, total: 2, rank: 2, percentile: 0, entries: [
          { rank: 1, player: 'p9', name: 'Pilot 9', score: 40, run: 'wr9' },
          { rank: 2, player: 'web1', name: 'Pilot 77', score: 2, run: 'wr1' }] });
      }
      json(404, { error: 'no_run', message: 'not here' });
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    resolve({ server, calls, url: 'http://127.0.0.1:' + server.address().port });
  }));
}

async function openGame(context, base, query) {
  const page = await context.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('page error: ' + e.message));
  await page.goto(base + 'index.html?trace=console&' + query);
  await page.waitForFunction(() => window.contrailFirstFrameMs !== undefined, null, { timeout: 30000 });
  return { page, lines };
}

const opened = (game, title) => () =>
  game.lines.some((l) => l.includes(`"ev":"popup","action":"open","title":"${title}"`));

const tap = (game, name, took) => lib.tapWhenDrawn(game.page, name, took);

// Plays a moment and quits to the menu through the pause.
async function playAndQuit(game) {
  const count = (text) => game.lines.filter((l) => l.includes(text)).length;
  const games = count('"ev":"game"');
  await tap(game, 'PlayButton', async () => count('"ev":"game"') > games);
  await game.page.waitForTimeout(1500);
  const paused = count('"action":"open","title":"Pause"');
  await tap(game, 'PauseButton', async () => count('"action":"open","title":"Pause"') > paused);
  const resumed = count('"action":"close","title":"Pause"');
  await tap(game, 'QuitToMenuButton', async () => count('"action":"close","title":"Pause"') > resumed);
}

async function firstGame(game) {
  await until(opened(game, 'Policy'), 10000);
  await tap(game, 'AcceptPolicyButton', async () =>
    game.lines.some((l) => l.includes('"action":"close","title":"Policy"')));
  await game.page.waitForTimeout(500);
  game.lines.length = 0;
  await playAndQuit(game);
  await until(opened(game, 'OnlineQuestion'), 5000);
}

async function run(browser, base) {
  const failures = [];
  fs.mkdirSync(shots, { recursive: true });
  const fake = await standIn();
  try {
    // Nothing listens there: the game tells the player once and plays on.
    {
      const closed = await standIn();
      const nowhere = closed.url;
      await new Promise((r) => closed.server.close(r));
      const context = await browser.newContext({ viewport: { width: 540, height: 960 }, hasTouch: true });
      const game = await openGame(context, base, 'server=' + encodeURIComponent(nowhere));
      await firstGame(game);
      check(failures, opened(game, 'OnlineQuestion')(), 'the question comes after the first game over');
      await tap(game, 'OnlineYesButton', async () =>
        game.lines.some((l) => l.includes('"action":"close","title":"OnlineQuestion"')));
      const told = await until(async () =>
        game.lines.filter((l) => l.includes('Offline: your runs will be posted later')).length > 0, 20000);
      check(failures, told, 'an unreachable server is told as offline');
      game.lines.length = 0;
      await playAndQuit(game);
      check(failures, game.lines.some((l) => l.includes('"ev":"game"')), 'offline, the game plays on');
      check(failures, game.lines.filter((l) => l.includes('Offline: your runs')).length <= 1,
            'the player is told once, not at every call');
      await context.close();
    }

    // A server that answers: a player, tickets, a game from one, its replay posted.
    {
      const context = await browser.newContext({ viewport: { width: 540, height: 960 }, hasTouch: true });
      const game = await openGame(context, base, 'server=' + encodeURIComponent(fake.url));
      await firstGame(game);
      check(failures, fake.calls.length === 0, 'nothing is sent before the player says yes');
      await tap(game, 'OnlineYesButton', async () =>
        game.lines.some((l) => l.includes('"action":"close","title":"OnlineQuestion"')));
      const ready = await until(async () => fake.calls.filter((c) => c.path === '/v1/tickets').length >= 3, 15000);
      check(failures, ready, 'the page gets a player and three tickets');
      await playAndQuit(game);
      const posted = await until(async () => fake.calls.some((c) => c.path === '/v1/runs'), 15000);
      const post = fake.calls.find((c) => c.path === '/v1/runs');
      check(failures, posted && post.auth === 'Bearer ' + kToken && post.body.length > 0,
            'the game from a ticket is posted with the token');
      check(failures, game.lines.some((l) => l.includes('"seed":"1001"')), 'that game was played from the ticket\'s seed');
      check(failures, !game.lines.some((l) => l.includes(kToken)), 'the token is in no trace or console line');
      const verified = await until(async () => game.lines.some((l) => l.includes('#2 today')), 15000);
      check(failures, verified, 'the verified run\'s rank comes back');
      await tap(game, 'LeaderboardButton', opened(game, 'WorldBoard'));
      const board = await until(async () => fake.calls.some((c) => c.path === '/v1/boards/best_players'), 10000);
      check(failures, board, 'the leaderboard asks the world board');
      await game.page.waitForTimeout(800);
      await game.page.screenshot({ path: path.join(shots, 'online-board.png') });
      await context.close();
    }

    // Another site's address is refused: nothing is called there.
    {
      const context = await browser.newContext();
      const game = await openGame(context, base, 'server=' + encodeURIComponent('https://example.invalid/'));
      check(failures, game.lines.some((l) => l.includes('the page calls only its own site or this machine')),
            'a ?server= of another site is refused');
      await context.close();
    }
  } finally {
    fake.server.close();
  }
  return failures.length;
}

module.exports = { run };
