// Analysis: a position set up by FEN or a game pasted as PGN, stepped through move by move, with
// the engine's lines (MultiPV), their scores and win/draw/loss shares, an evaluation bar and the
// best move as an arrow. The engine searches the shown position until stopped.

import { makeUci } from 'chessops/util';
import { Game } from './game.js';
import { renderMoves } from './moves-view.js';
import { formatBarScore, formatScore, whiteBarShare, whiteScore } from './uci-info.js';

const MAX_LINES = 5;

export class AnalysisController {
  #engine;
  #board;
  #ui;
  #lines = [];
  #redrawQueued = false;

  constructor({ engine, board, ui }) {
    this.#engine = engine;
    this.#board = board;
    this.#ui = ui;
    this.game = new Game();
    this.ply = 0;
    this.multiPv = 1;
    this.running = false;
    this.active = false;
  }

  // Takes over a game record (a copy: moves made here do not touch the played game).
  load(game, ply = game.length) {
    this.game = game;
    this.ply = ply;
    this.#positionChanged();
  }

  loadFen(fen, chess960) {
    this.load(new Game(fen, { chess960 }), 0);
  }

  loadPgn(text) {
    this.load(Game.fromPgn(text), 0);
  }

  goTo(ply) {
    const clamped = Math.max(0, Math.min(this.game.length, ply));
    if (clamped === this.ply) return;
    this.ply = clamped;
    this.#positionChanged();
  }

  step(delta) {
    this.goTo(this.ply + delta);
  }

  // A move made on the board: the next move of the line if it is that one, else a new line
  // from here (the moves after it are dropped).
  onBoardMove(uci) {
    const move = uci && this.game.parseUciMove(uci, this.ply);
    if (!move) return this.render();
    const next = this.game.moves[this.ply];
    if (!next || makeUci(next.move) !== makeUci(move)) {
      this.game.truncate(this.ply);
      this.game.play(move);
    }
    this.goTo(this.ply + 1);
  }

  setMultiPv(count) {
    this.multiPv = Math.max(1, Math.min(MAX_LINES, count));
    this.restart();
  }

  // A search that runs starts again, e.g. with new engine options.
  restart() {
    if (this.running) this.#search();
  }

  // Go on / stop: the search of the shown position runs until stopped or the position changes.
  toggle() {
    this.running ? this.stop() : this.start();
  }

  start() {
    this.running = true;
    this.#search();
    this.render();
  }

  stop() {
    this.running = false;
    this.#engine.cancel();
    this.render();
  }

  setActive(active) {
    this.active = active;
    if (!active && this.running) this.stop();
    if (active) this.render();
  }

  render() {
    if (!this.active) return;
    this.#board.show(this.game, this.ply, { movable: 'both' });
    renderMoves(this.#ui.moves, this.game, { current: this.ply, onSelect: (ply) => this.goTo(ply) });
    this.#ui.toggle.textContent = this.running ? 'Stop' : 'Go';
    this.#ui.toggle.classList.toggle('running', this.running);
    this.#ui.fen.value = this.game.fen(this.ply);
    this.#renderLines();
  }

  #positionChanged() {
    this.#lines = [];
    if (this.running) this.#search();
    this.render();
  }

  #search() {
    this.#lines = [];
    if (this.#positionEnding()) {
      this.#engine.cancel();
      return;
    }
    this.#engine.configure({
      UCI_Chess960: this.game.chess960,
      UCI_LimitStrength: false,
      UCI_ShowWDL: true,
      MultiPV: this.multiPv,
    });
    const ply = this.ply;
    const game = this.game;
    this.#engine.search(game.uciPosition(ply), 'go infinite', (info) => {
      if (game !== this.game || ply !== this.ply) return;
      this.#lines[info.multipv - 1] = info;
      this.#lines.length = Math.min(this.#lines.length, this.multiPv);
      this.#queueRedraw();
    });
  }

  // A game that ends by the rules in the shown position has nothing to search.
  #positionEnding() {
    return this.game.ruleEnding(this.ply);
  }

  // Info lines arrive many times a second: the lines are drawn once per frame at most.
  #queueRedraw() {
    if (this.#redrawQueued) return;
    this.#redrawQueued = true;
    requestAnimationFrame(() => {
      this.#redrawQueued = false;
      this.#renderLines();
    });
  }

  #renderLines() {
    const turn = this.game.turn(this.ply);
    const lines = this.#lines.filter(Boolean);
    const best = lines[0];
    this.#ui.lines.replaceChildren(...lines.map((info) => this.#lineElement(info, turn)));
    this.#ui.note.textContent = this.#noteText(best);
    this.#renderEvalBar(best && whiteScore(best.score, turn));
    const move = best?.pv[0];
    const legal = move && this.game.parseUciMove(move, this.ply);
    this.#board.setArrows(legal ? [{ from: move.slice(0, 2), to: move.slice(2, 4), brush: 'blue' }] : []);
  }

  #noteText(best) {
    const ending = this.#positionEnding();
    if (ending) return `The game is over: ${ending.reason}.`;
    if (best) return `depth ${best.depth}`;
    return this.running ? 'thinking…' : '';
  }

  #lineElement(info, turn) {
    const row = document.createElement('div');
    row.className = 'line';
    row.dataset.multipv = String(info.multipv);
    const score = whiteScore(info.score, turn);
    row.dataset.score = info.score.mate !== undefined ? `mate ${info.score.mate}` : `cp ${info.score.cp}`;
    row.dataset.move = info.pv[0];
    const label = document.createElement('span');
    label.className = 'score';
    label.textContent = formatScore(score);
    const depth = document.createElement('span');
    depth.className = 'depth';
    depth.textContent = `d${info.depth}`;
    const pv = document.createElement('span');
    pv.className = 'pv';
    pv.textContent = this.#sanText(info.pv);
    row.append(label, depth, pv);
    if (info.wdl) row.append(wdlBar(info.wdl, turn));
    return row;
  }

  #sanText(uciMoves) {
    const sans = this.game.sanLine(uciMoves, this.ply);
    const pos = this.game.positions[this.ply];
    let number = pos.fullmoves;
    let white = pos.turn === 'white';
    const words = [];
    sans.forEach((san, index) => {
      if (white) words.push(`${number}.`);
      else if (index === 0) words.push(`${number}…`);
      words.push(san);
      if (!white) number++;
      white = !white;
    });
    return words.join(' ');
  }

  #renderEvalBar(score) {
    const { evalFill, evalLabel } = this.#ui;
    const share = score ? whiteBarShare(score) : 0.5;
    evalFill.style.height = `${(share * 100).toFixed(1)}%`;
    evalLabel.textContent = score ? formatBarScore(score) : '';
    // White's part grows from the edge on White's side of the board.
    const bar = evalFill.parentElement;
    bar.classList.toggle('flipped', this.#board.orientation === 'black');
    bar.classList.toggle('white-ahead', share >= 0.5);
  }
}

// Win, draw and loss per mille from White's side, as three segments of a bar (the engine gives
// them from the side to move).
function wdlBar(wdl, turn) {
  const [win, draw, loss] = turn === 'white' ? wdl : [wdl[2], wdl[1], wdl[0]];
  const bar = document.createElement('div');
  bar.className = 'wdl';
  bar.title = `White wins ${win / 10}%, draw ${draw / 10}%, Black wins ${loss / 10}%`;
  for (const [kind, share] of [['white', win], ['draw', draw], ['black', loss]]) {
    const part = document.createElement('span');
    part.className = `wdl-${kind}`;
    part.dataset.permille = String(share);
    part.style.width = `${share / 10}%`;
    bar.append(part);
  }
  return bar;
}
