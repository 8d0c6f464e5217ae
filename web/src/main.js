// The page: starts the engine, builds the board and the two views (play, analysis), and wires
// the controls to them.

import '@lichess-org/chessground/assets/chessground.base.css';
import '@lichess-org/chessground/assets/chessground.brown.css';
import '@lichess-org/chessground/assets/chessground.cburnett.css';
import './style.css';

import { AnalysisController } from './analysis.js';
import { BoardView } from './board.js';
import { CHESS960_POSITIONS } from './chess960.js';
import { MOVE_TIMES_MS, TIME_CONTROLS } from './clock.js';
import { Engine } from './engine.js';
import { HASH_SIZES_MB, defaultThreads, engineWorkerUrl } from './engine-files.js';
import { PlayController } from './play.js';

const $ = (selector) => document.querySelector(selector);

const engine = new Engine(engineWorkerUrl());
const views = {};
let activeView = 'play';

const board = new BoardView($('#board'), (uci) => views[activeView].onBoardMove(uci));

views.play = new PlayController({
  engine,
  board,
  ui: {
    status: $('#play-status'),
    info: $('#game-info'),
    moves: $('#play-moves'),
    players: { top: $('#player-top'), bottom: $('#player-bottom') },
  },
});

views.analysis = new AnalysisController({
  engine,
  board,
  ui: {
    lines: $('#lines'),
    note: $('#analysis-note'),
    moves: $('#analysis-moves'),
    toggle: $('#analysis-toggle'),
    fen: $('#fen'),
    evalFill: $('#eval-bar .eval-fill'),
    evalLabel: $('#eval-bar .eval-label'),
  },
});

function showView(name) {
  activeView = name;
  $('main').dataset.view = name;
  for (const tab of document.querySelectorAll('.tabs [data-view]')) {
    tab.setAttribute('aria-selected', String(tab.dataset.view === name));
  }
  for (const panel of document.querySelectorAll('[data-panel]')) panel.hidden = panel.dataset.panel !== name;
  views.analysis.setActive(name === 'analysis');
  if (name === 'play') views.play.resume();
}

// --- play -------------------------------------------------------------------------------------

const form = $('#new-game');

function fillTimeChoices() {
  const clocks = TIME_CONTROLS.map(({ id, label }) => new Option(label, `clock:${id}`));
  const perMove = MOVE_TIMES_MS.map((ms) => new Option(`${ms / 1000} s per move`, `move:${ms}`));
  form.time.append(...clocks, ...perMove);
  form.time.value = 'clock:5+3';
}

// The strength choice follows the engine's own UCI_Elo range.
function fillStrengthChoices() {
  const elo = engine.options.get('UCI_Elo');
  if (!elo || !engine.hasOption('UCI_LimitStrength')) {
    form.strength.disabled = true;
    return;
  }
  Object.assign(form.elo, { min: elo.min, max: elo.max, value: elo.default });
  showFormChoices();
}

function showFormChoices() {
  form.querySelector('.elo').hidden = form.strength.value !== 'limited';
  form.eloValue.value = form.elo.value;
  form.querySelector('.chess960-number').hidden = form.variant.value !== 'chess960';
}

function formSettings() {
  const [kind, value] = form.time.value.split(':');
  const time = kind === 'clock' ? { clock: TIME_CONTROLS.find(({ id }) => id === value) } : { moveMs: Number(value) };
  const number = form.chess960Number.value === '' ? undefined : Number(form.chess960Number.value);
  const chess960 = form.variant.value === 'chess960' ? { number: validChess960Number(number) } : undefined;
  return {
    color: form.color.value,
    elo: form.strength.value === 'limited' ? Number(form.elo.value) : undefined,
    time,
    chess960,
  };
}

function validChess960Number(number) {
  return Number.isInteger(number) && number >= 0 && number < CHESS960_POSITIONS ? number : undefined;
}

form.addEventListener('input', showFormChoices);
form.addEventListener('submit', (event) => {
  event.preventDefault();
  views.play.newGame(formSettings());
});
$('#takeback').addEventListener('click', () => views.play.takeback());
$('#resign').addEventListener('click', () => views.play.resign());
$('#play-pgn').addEventListener('click', () => showPgn(views.play.pgn()));
$('#analyse-game').addEventListener('click', () => {
  const played = views.play.game;
  views.analysis.load(played.copy(), played.length);
  showView('analysis');
});

// --- analysis ---------------------------------------------------------------------------------

$('#analysis-toggle').addEventListener('click', () => views.analysis.toggle());
$('#multipv').addEventListener('change', (event) => views.analysis.setMultiPv(Number(event.target.value)));
for (const button of document.querySelectorAll('[data-step]')) {
  button.addEventListener('click', () => views.analysis.step(Number(button.dataset.step)));
}
document.addEventListener('keydown', (event) => {
  if (activeView !== 'analysis' || event.target.closest('input, textarea, select')) return;
  const steps = { ArrowLeft: -1, ArrowRight: 1, Home: -1000, End: 1000 };
  if (event.key in steps) {
    event.preventDefault();
    views.analysis.step(steps[event.key]);
  }
});

function reportSetup(action) {
  const error = $('#setup-error');
  try {
    action();
    error.textContent = '';
  } catch (failure) {
    error.textContent = failure.message;
  }
}

$('#fen-form').addEventListener('submit', (event) => {
  event.preventDefault();
  reportSetup(() => views.analysis.loadFen(event.target.fen.value, $('#fen-chess960').checked));
});
$('#pgn-form').addEventListener('submit', (event) => {
  event.preventDefault();
  reportSetup(() => views.analysis.loadPgn(event.target.pgn.value));
});
$('#analysis-pgn').addEventListener('click', () => showPgn(views.analysis.game.pgn({ Event: 'Analysis' })));
$('#play-from-here').addEventListener('click', () => {
  const { game, ply } = views.analysis;
  const settings = formSettings();
  showView('play');
  views.play.newGame({
    ...settings,
    color: game.turn(ply),
    chess960: undefined,
    chess960Rules: game.chess960,
    fen: game.fen(ply),
  });
});

// --- shared -----------------------------------------------------------------------------------

for (const button of document.querySelectorAll('.flip')) {
  button.addEventListener('click', () => {
    board.flip();
    views[activeView].render();
  });
}
for (const tab of document.querySelectorAll('.tabs [data-view]')) {
  tab.addEventListener('click', () => showView(tab.dataset.view));
}

function showPgn(text) {
  $('#pgn-output').value = text;
  $('#pgn-download').href = URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' }));
  $('#pgn-dialog').showModal();
}
$('#pgn-copy').addEventListener('click', () => navigator.clipboard?.writeText($('#pgn-output').value));

// The engine's name, its threads, and the last thing it said about itself.
function showEngineStatus(note = engine.note) {
  engine.note = note;
  const threads = Number($('#threads').value) || 1;
  const parts = [engine.name, `${threads} thread${threads === 1 ? '' : 's'}`, `${$('#hash').value} MB hash`, note];
  $('#engine-status').textContent = parts.filter(Boolean).join(' · ');
}

engine.onLine((line) => {
  if (line.startsWith('info string ')) showEngineStatus(line.slice('info string '.length));
});

// Threads and Hash as the engine offers them; they apply to the next search.
function fillEngineChoices() {
  const threads = engine.options.get('Threads');
  const threadChoices = [];
  for (let n = 1; n <= (threads?.max ?? 1); n++) threadChoices.push(new Option(String(n), String(n)));
  $('#threads').replaceChildren(...threadChoices);
  $('#threads').value = String(defaultThreads(engine));
  const hash = engine.options.get('Hash');
  const sizes = HASH_SIZES_MB.filter((mb) => !hash || (mb >= hash.min && mb <= hash.max));
  $('#hash').replaceChildren(...sizes.map((mb) => new Option(`${mb} MB`, String(mb))));
  $('#hash').value = String(hash?.default ?? sizes[0]);
  applyEngineChoices();
}

function applyEngineChoices() {
  engine.configure({ Threads: Number($('#threads').value), Hash: Number($('#hash').value) });
  views.analysis.restart();
  showEngineStatus();
}

for (const select of [$('#threads'), $('#hash')]) select.addEventListener('change', applyEngineChoices);
// The settings menu closes at a click anywhere else, as menus do.
document.addEventListener('click', (event) => {
  const menu = $('.engine-menu');
  if (menu.open && !menu.contains(event.target)) menu.open = false;
});

async function startEngine() {
  await engine.start();
  fillEngineChoices();
  fillStrengthChoices();
  document.body.dataset.engine = 'ready';
  views.play.render();
}

// Kept for tests and for the curious: every line to and from the engine.
window.galvorin = { engine, views, board };

fillTimeChoices();
showFormChoices();
showView('play');
startEngine();
if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}
