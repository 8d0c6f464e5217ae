// The built page in a real browser: Debian's Chromium (or the one named by CHROMIUM), headless,
// driven by playwright-core. Each test opens the page served from web/dist, once with the
// headers of cross-origin isolation and once without, and plays or analyses as a person would:
// moves are dragged or clicked on the board. Screenshots go to build/web-artifacts (or
// GALVORIN_WEB_ARTIFACTS) for a reviewer to look at.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { INITIAL_FEN } from 'chessops/fen';
import { parseSquare } from 'chessops/util';
import { chromium } from 'playwright-core';
import { chess960Fen } from '../src/chess960.js';
import { Game } from '../src/game.js';
import { startServer } from '../serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const ARTIFACTS = process.env.GALVORIN_WEB_ARTIFACTS ?? join(here, '..', '..', 'build', 'web-artifacts');

// Generous bounds that only catch a hang: the engine answers in a fraction of a second.
const ENGINE_START_MS = 30_000;
const ENGINE_MOVE_MS = 20_000;

// A mate in two with one solution: 1. Qg8+ Rxg8 2. Nf7#.
const MATE_IN_TWO = '5r1k/6pp/7N/3Q4/8/8/6PP/6K1 w - - 0 1';

// The flags for a machine without a network: no background connections, no GPU.
const BROWSER_FLAGS = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch {
      // not on PATH: try the next name
    }
  }
  throw new Error('no Chromium on PATH; name one with CHROMIUM=/path/to/chromium');
}

let browser;
const servers = [];
// The page's address with and without isolation: served here from web/dist unless
// GALVORIN_PAGE_URL and GALVORIN_PLAIN_PAGE_URL name pages served elsewhere.
const pageUrls = { isolated: process.env.GALVORIN_PAGE_URL, plain: process.env.GALVORIN_PLAIN_PAGE_URL };

before(async () => {
  mkdirSync(ARTIFACTS, { recursive: true });
  browser = await chromium.launch({ executablePath: findChromium(), args: BROWSER_FLAGS });
  for (const [kind, isolated] of [['isolated', true], ['plain', false]]) {
    if (pageUrls[kind]) continue;
    const server = await startServer({ port: 0, isolated });
    servers.push(server);
    pageUrls[kind] = `http://127.0.0.1:${server.address().port}/`;
  }
});

after(async () => {
  await browser?.close();
  for (const server of servers) server.close();
});

// A fresh browser context (no cache, no service worker) on the page, the engine started.
async function openPage({ isolated = true, viewport = { width: 1280, height: 800 } } = {}) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.goto(pageUrls[isolated ? 'isolated' : 'plain']);
  await page.waitForSelector('body[data-engine=ready]', { timeout: ENGINE_START_MS });
  return page;
}

async function closePage(page) {
  assert.deepEqual(page.errors, [], 'the page threw no errors');
  await page.context().close();
}

const state = (page) =>
  page.evaluate(() => {
    const { views, board } = window.galvorin;
    const active = document.querySelector('main').dataset.view;
    const { game, ply } = active === 'play' ? { game: views.play.game, ply: views.play.game.length } : views.analysis;
    return {
      fen: game.fen(ply),
      chess960: game.chess960,
      length: game.length,
      moves: game.moves.map((m) => m.uci),
      shown: board.shownPlacement(),
    };
  });

const sentLines = (page) => page.evaluate(() => window.galvorin.engine.sent);
const receivedLines = (page) => page.evaluate(() => window.galvorin.engine.received);

// The middle of a square on the board as the page shows it (either orientation).
async function squareCentre(page, square) {
  // The box is the board's place in the viewport: on a small screen the click on a button below
  // the board may have scrolled the board away, and the mouse can reach only what is in view.
  const board = page.locator('#board');
  await board.scrollIntoViewIfNeeded();
  const box = await board.boundingBox();
  const orientation = await page.evaluate(() => window.galvorin.board.orientation);
  const file = square.charCodeAt(0) - 'a'.charCodeAt(0);
  const rank = Number(square[1]) - 1;
  const column = orientation === 'white' ? file : 7 - file;
  const row = orientation === 'white' ? 7 - rank : rank;
  return { x: box.x + ((column + 0.5) * box.width) / 8, y: box.y + ((row + 0.5) * box.height) / 8 };
}

async function drag(page, from, to) {
  const start = await squareCentre(page, from);
  const end = await squareCentre(page, to);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(end.x, end.y, { steps: 8 });
  await page.mouse.up();
}

async function click(page, from, to) {
  for (const square of [from, to]) {
    const { x, y } = await squareCentre(page, square);
    await page.mouse.click(x, y);
  }
}

// Plays `uci` on the board (promotions choose their piece) and waits until the page took it.
async function playMove(page, uci, how = drag) {
  const { length } = await state(page);
  await how(page, uci.slice(0, 2), uci.slice(2, 4));
  if (uci.length === 5) {
    const role = { q: 'queen', r: 'rook', b: 'bishop', n: 'knight' }[uci[4]];
    await page.click(`.promotion-choice[data-role=${role}]`);
  }
  await page.waitForFunction((n) => window.galvorin.views[document.querySelector('main').dataset.view].game.length > n, length);
}

async function waitForEngineMove(page, length) {
  await page.waitForFunction(
    (n) => window.galvorin.views.play.game.length > n || window.galvorin.views.play.game.outcome(),
    length,
    { timeout: ENGINE_MOVE_MS },
  );
}

// Starts a game from the form: { color, time, strength, elo, variant, number }.
async function newGame(page, { color = 'white', time = 'move:100', strength = 'full', elo, variant = 'standard', number } = {}) {
  await page.selectOption('select[name=color]', color);
  await page.selectOption('select[name=time]', time);
  await page.selectOption('select[name=strength]', strength);
  if (elo !== undefined) await page.locator('input[name=elo]').fill(String(elo));
  await page.selectOption('select[name=variant]', variant);
  if (number !== undefined) await page.fill('input[name=chess960Number]', String(number));
  await page.click('#new-game button[type=submit]');
}

// Every move of the game in the page, replayed apart from the page: each is legal in its turn.
function assertLegalGame(startFen, moves, { chess960 = false } = {}) {
  const game = new Game(startFen, { chess960 });
  for (const uci of moves) {
    const move = game.parseUciMove(uci);
    assert.ok(move, `${uci} is legal after ${game.uciPosition()}`);
    game.play(move);
  }
}

// The test's own choice among the legal moves: a capture if there is one, else a move that is
// not a king move, drawn by the move number so that the game keeps changing.
async function pickMove(page) {
  const { fen, chess960, length } = await state(page);
  const game = new Game(fen, { chess960 });
  const pos = game.position();
  const legal = [...game.dests()].flatMap(([from, dests]) => dests.map((to) => from + to));
  const piece = (square) => pos.board.get(parseSquare(square));
  const mover = (uci) => piece(uci.slice(0, 2));
  const isCapture = (uci) => piece(uci.slice(2, 4)) && piece(uci.slice(2, 4)).color !== pos.turn;
  const quiet = legal.filter((uci) => mover(uci).role !== 'king');
  const choice = legal.find(isCapture) ?? quiet[(length * 7) % quiet.length] ?? legal[0];
  return mover(choice).role === 'pawn' && /[18]$/.test(choice) ? `${choice}q` : choice;
}

describe('the page in Chromium', () => {
  test('loads, names the engine that answered uciok in its worker, and is cross-origin isolated', async () => {
    const page = await openPage();
    const received = await receivedLines(page);
    assert.ok(received.includes('uciok'));
    const name = received.find((line) => line.startsWith('id name ')).slice('id name '.length);
    assert.match(await page.textContent('#engine-status'), new RegExp(name));
    assert.equal(await page.evaluate(() => crossOriginIsolated), true);
    assert.ok(!received.some((line) => /one thread/.test(line)), 'the threaded build runs');
    await closePage(page);
  });

  test('a game at a fixed time per move, played by the test to its end, every move legal', async () => {
    const page = await openPage();
    await page.click('#engine-status');
    await page.selectOption('#threads', '2');
    await newGame(page, { color: 'white', time: 'move:100', strength: 'limited', elo: 1500 });
    const sent = await sentLines(page);
    assert.ok(sent.includes('setoption name Threads value 2'), 'with isolation the engine searches on two threads');
    assert.ok(sent.includes('setoption name UCI_LimitStrength value true'), 'the strength setting reaches the engine');
    assert.ok(sent.includes('setoption name UCI_Elo value 1500'));
    for (let moves = 0; moves < 6; moves++) {
      const { length } = await state(page);
      await playMove(page, await pickMove(page), moves % 2 ? click : drag);
      await waitForEngineMove(page, length + 1);
      if (await page.evaluate(() => window.galvorin.views.play.game.outcome())) break;
    }
    const { moves } = await state(page);
    assertLegalGame(INITIAL_FEN, moves);
    const bestmoves = (await receivedLines(page)).filter((line) => line.startsWith('bestmove')).map((line) => line.split(' ')[1]);
    assert.deepEqual(bestmoves, moves.filter((_, ply) => ply % 2 === 1), 'each engine move is the bestmove it sent');
    assert.ok((await sentLines(page)).some((line) => line === 'go movetime 100'));

    await page.waitForTimeout(300); // the last move's animation
    await page.screenshot({ path: join(ARTIFACTS, 'game.png') });
    // The engine's play varies at a limited strength: a game may end by the rules before the
    // test resigns it.
    const ended = await page.evaluate(() => window.galvorin.views.play.game.outcome());
    if (!ended) await page.click('#resign');
    const status = await page.textContent('#play-status');
    if (ended) assert.match(status, /^(1-0|0-1|1\/2-1\/2) · (White wins|Black wins|Draw) by /);
    else assert.equal(status, '0-1 · Black wins by resignation');
    await page.click('#play-pgn');
    const pgn = await page.inputValue('#pgn-output');
    assert.ok(pgn.includes(`[Result "${status.split(' ')[0]}"]`));
    assert.match(pgn, /^1\. \S+ \S+ 2\./m);
    await page.click('#pgn-dialog button[value=close]');

    await page.click('#analyse-game');
    assert.deepEqual((await state(page)).moves, moves, 'the analysis takes over the game');
    assert.equal(await page.locator('#analysis-moves .move.current').getAttribute('data-ply'), String(moves.length));
    await closePage(page);
  });

  test('an illegal drag is refused, a takeback restores the position, the clock runs', async () => {
    const page = await openPage();
    await newGame(page, { color: 'white', time: 'clock:1+0' });
    assert.equal(await page.textContent('#player-top .clock'), '1:00');
    const start = await state(page);
    await drag(page, 'e2', 'e5');
    await page.waitForTimeout(100);
    assert.deepEqual(await state(page), start, 'the pawn stays on e2');
    await playMove(page, 'e2e4');
    await waitForEngineMove(page, 1);
    const before = await state(page);
    await playMove(page, 'g1f3', click);
    await waitForEngineMove(page, 3);
    await page.click('#takeback');
    assert.deepEqual(await state(page), before);

    // The analysis takes the engine from the game while the engine is to move; back in the game,
    // the engine thinks again and moves.
    await playMove(page, 'g1f3', click);
    await page.click('.tabs [data-view=analysis]');
    await page.click('#analysis-toggle');
    await page.click('.tabs [data-view=play]');
    await waitForEngineMove(page, 3);
    assert.ok((await sentLines(page)).some((line) => /^go wtime \d+ btime \d+ winc 0 binc 0$/.test(line)));
    assert.match(await page.getAttribute('#player-bottom .clock', 'class'), /running/);
    await closePage(page);
  });

  test('a pasted PGN is stepped through with the buttons, the keys and the move list', async () => {
    const page = await openPage();
    await page.click('.tabs [data-view=analysis]');
    await page.fill('#pgn-input', '[Event "x"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *');
    await page.click('#pgn-form button[type=submit]');
    const ply = () => page.evaluate(() => window.galvorin.views.analysis.ply);
    assert.equal(await ply(), 0);
    await page.click('[data-step="1000"]');
    assert.equal(await ply(), 6);
    await page.click('[data-step="-1"]');
    assert.equal((await state(page)).fen, 'r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3');
    await page.keyboard.press('Home');
    assert.equal(await ply(), 0);
    await page.keyboard.press('ArrowRight');
    assert.equal(await ply(), 1);
    await page.click('#analysis-moves .move[data-ply="4"]');
    assert.equal(await page.textContent('#analysis-moves .move.current'), 'Nc6');
    await page.fill('#pgn-input', '1. e4 e5 2. Ke3 *');
    await page.click('#pgn-form button[type=submit]');
    assert.match(await page.textContent('#setup-error'), /illegal move Ke3/);
    await closePage(page);
  });

  test('a promotion offers the pieces and plays the one chosen', async () => {
    const page = await openPage();
    await page.click('.tabs [data-view=analysis]');
    await page.fill('#fen', '7k/1P6/8/8/8/8/8/K7 w - - 0 1');
    await page.click('#fen-form button');
    const before = await state(page);
    await drag(page, 'b7', 'b8');
    await page.click('.promotion', { position: { x: 5, y: 5 } });
    assert.deepEqual(await state(page), before, 'a click beside the choices calls the promotion off');
    await playMove(page, 'b7b8n');
    const { fen, shown } = await state(page);
    assert.equal(fen.split(' ')[0], '1N5k/8/8/8/8/8/8/K7');
    assert.equal(shown, '1N5k/8/8/8/8/8/8/K7');
    assert.equal(await page.textContent('#analysis-moves .move.current'), 'b8=N');
    await closePage(page);
  });

  test('analysis of a mate in two shows three lines, the mate first, with wdl summing to 1000', async () => {
    const page = await openPage();
    await page.click('.tabs [data-view=analysis]');
    await page.fill('#fen', MATE_IN_TWO);
    await page.click('#fen-form button');
    await page.selectOption('#multipv', '3');
    await page.click('#analysis-toggle');
    await page.waitForFunction(
      () => document.querySelectorAll('#lines .line').length === 3 && document.querySelector('#lines .line').dataset.score === 'mate 2',
      null,
      { timeout: ENGINE_MOVE_MS },
    );
    const lines = await page.$$eval('#lines .line', (rows) =>
      rows.map((row) => ({
        move: row.dataset.move,
        pv: row.querySelector('.pv').textContent,
        wdl: [...row.querySelectorAll('.wdl span')].map((part) => Number(part.dataset.permille)),
      })),
    );
    assert.equal(lines[0].move, 'd5g8');
    assert.match(lines[0].pv, /^1\. Qg8\+ Rxg8/);
    for (const { wdl } of lines) assert.equal(wdl.reduce((a, b) => a + b, 0), 1000);
    assert.ok(await page.locator('#board svg line, #board svg path').count(), 'the best move is drawn as an arrow');
    assert.equal(await page.textContent('#eval-bar .eval-label'), 'M2');
    assert.ok((await sentLines(page)).includes('setoption name MultiPV value 3'));
    await page.waitForTimeout(400); // the evaluation bar's transition
    await page.screenshot({ path: join(ARTIFACTS, 'analysis.png') });

    await page.click('#analysis-toggle');
    assert.equal(await page.textContent('#analysis-toggle'), 'Go');
    await page.click('#analysis-toggle');
    await page.waitForFunction(() => document.querySelectorAll('#lines .line').length === 3, null, { timeout: ENGINE_MOVE_MS });
    await page.click('#analysis-toggle');
    await closePage(page);
  });

  test('a game from a set-up position ends in checkmate, shown as the result', async () => {
    const page = await openPage();
    await page.selectOption('select[name=time]', 'move:100');
    await page.click('.tabs [data-view=analysis]');
    await page.fill('#fen', MATE_IN_TWO);
    await page.click('#fen-form button');
    await page.click('#play-from-here');
    await playMove(page, 'd5g8');
    await waitForEngineMove(page, 1);
    assert.deepEqual((await state(page)).moves, ['d5g8', 'f8g8']);
    await playMove(page, 'h6f7', click);
    assert.equal(await page.textContent('#play-status'), '1-0 · White wins by checkmate');
    await closePage(page);
  });

  test('a Chess960 game starts from its numbered position and tells the engine', async () => {
    const page = await openPage();
    await newGame(page, { color: 'black', variant: 'chess960', number: 0 });
    await waitForEngineMove(page, 0);
    const sent = await sentLines(page);
    assert.ok(sent.includes('setoption name UCI_Chess960 value true'));
    assert.match(await page.textContent('#game-info'), /^Chess960 no\. 0 · /);
    assert.ok(sent.some((line) => line.startsWith('position fen bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1')));
    await playMove(page, await pickMove(page));
    await waitForEngineMove(page, 2);
    const { moves } = await state(page);
    assertLegalGame(chess960Fen(0), moves, { chess960: true });
    await closePage(page);
  });

  test('without cross-origin isolation the engine plays on one thread', async () => {
    const page = await openPage({ isolated: false });
    assert.equal(await page.evaluate(() => crossOriginIsolated), false);
    assert.ok((await receivedLines(page)).some((line) => /^info string .*one thread/.test(line)), 'the engine says so');
    assert.deepEqual(await page.$$eval('#threads option', (options) => options.map((o) => o.value)), ['1']);
    assert.match(await page.textContent('#engine-status'), /1 thread\b/);
    await newGame(page, { color: 'black' });
    await waitForEngineMove(page, 0);
    await playMove(page, await pickMove(page));
    await waitForEngineMove(page, 2);
    const { moves } = await state(page);
    assert.equal(moves.length, 3);
    assertLegalGame(INITIAL_FEN, moves);
    await closePage(page);
  });

  test('once loaded the page works offline', async () => {
    const page = await openPage();
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await page.context().setOffline(true);
    await page.reload();
    await page.waitForSelector('body[data-engine=ready]', { timeout: ENGINE_START_MS });
    await newGame(page, { color: 'black' });
    await waitForEngineMove(page, 0);
    await closePage(page);
  });

  test('on a phone-sized screen the board and the controls fit the width', async () => {
    const page = await openPage({ viewport: { width: 390, height: 844 } });
    await newGame(page, { color: 'white' });
    const { boardWidth, pageWidth, viewport } = await page.evaluate(() => ({
      boardWidth: document.querySelector('#board').getBoundingClientRect().width,
      pageWidth: document.documentElement.scrollWidth,
      viewport: innerWidth,
    }));
    assert.ok(pageWidth <= viewport, `no sideways scrolling (${pageWidth} > ${viewport})`);
    assert.ok(boardWidth > viewport * 0.85, `the board takes the width (${boardWidth} of ${viewport})`);
    await playMove(page, 'e2e4', click);
    await waitForEngineMove(page, 1);
    await page.waitForTimeout(300); // the last move's animation
    await page.screenshot({ path: join(ARTIFACTS, 'phone.png'), fullPage: true });
    await closePage(page);
  });
});
