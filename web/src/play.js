// A game against the engine: the player's moves from the board, the engine's from its searches,
// the clock or a fixed time per move, and the ending by the rules, by time or by resignation.

import { chess960Fen, randomChess960Number } from './chess960.js';
import { Clock, formatClock } from './clock.js';
import { Game } from './game.js';
import { renderMoves } from './moves-view.js';

const CLOCK_TICK_MS = 100;

export class PlayController {
  #engine;
  #board;
  #ui;
  #clock = undefined;
  #tick = undefined;

  constructor({ engine, board, ui }) {
    this.#engine = engine;
    this.#board = board;
    this.#ui = ui;
    this.game = new Game();
    this.humanColor = 'white';
    this.settings = undefined;
    this.headers = {};
  }

  // Starts a game with `settings`: { color: 'white'|'black'|'random', elo (undefined for full
  // strength), time: { clock: { baseMs, incrementMs } } | { moveMs }, chess960: { number } for a
  // Chess960 start (a random one without a number), or fen and chess960Rules for a game from a
  // position of the player's choice }.
  newGame(settings) {
    this.#stopClock();
    this.#engine.cancel();
    this.settings = settings;
    this.humanColor = settings.color === 'random' ? (Math.random() < 0.5 ? 'white' : 'black') : settings.color;
    const number = settings.chess960 ? (settings.chess960.number ?? randomChess960Number()) : undefined;
    const fen = settings.fen ?? (number !== undefined ? chess960Fen(number) : undefined);
    this.game = new Game(fen, { chess960: number !== undefined || Boolean(settings.chess960Rules) });
    this.chess960Number = number;
    this.#engine.newGame();
    this.#engine.configure({
      UCI_LimitStrength: settings.elo !== undefined,
      ...(settings.elo !== undefined ? { UCI_Elo: settings.elo } : {}),
      UCI_Chess960: this.game.chess960,
      MultiPV: 1,
    });
    this.headers = this.#pgnHeaders();
    this.#clock = settings.time.clock ? new Clock(settings.time.clock) : undefined;
    if (this.#clock) {
      this.#clock.start(this.game.turn());
      this.#tick = setInterval(() => this.#onTick(), CLOCK_TICK_MS);
    }
    this.render({ orientation: this.humanColor });
    this.#nextTurn();
  }

  get playing() {
    return this.settings !== undefined && !this.game.outcome();
  }

  // Back from the analysis, whose searches took the engine: it thinks again if it is its turn.
  resume() {
    this.render();
    this.#nextTurn();
  }

  // A move the player made on the board (undefined when a promotion was called off).
  onBoardMove(uci) {
    const move = uci && this.playing && this.game.turn() === this.humanColor && this.game.parseUciMove(uci);
    if (!move) return this.render();
    this.#playMove(move);
  }

  // Takes back the player's last move and the engine's answer to it (or the engine's search of
  // one); the clock keeps the time it has.
  takeback() {
    if (!this.playing) return;
    let ply = this.game.length;
    ply -= this.game.turn(ply) === this.humanColor ? 2 : 1;
    if (ply < 0 || this.game.turn(ply) !== this.humanColor) return;
    this.#engine.cancel();
    this.game.truncate(ply);
    this.#clock?.start(this.game.turn());
    this.render();
  }

  resign() {
    if (!this.playing) return;
    this.#finish({ winner: opposite(this.humanColor), reason: 'resignation' });
  }

  render({ orientation } = {}) {
    const movable = this.playing ? this.humanColor : undefined;
    this.#board.show(this.game, this.game.length, { movable, orientation });
    this.#board.setArrows([]);
    renderMoves(this.#ui.moves, this.game, { current: this.game.length });
    this.#ui.status.textContent = this.#statusText();
    this.#ui.status.dataset.result = this.game.result();
    this.#ui.info.textContent = this.#gameInfo();
    this.#renderPlayers();
  }

  pgn() {
    return this.game.pgn({ ...this.headers, Date: pgnDate(new Date()) });
  }

  #playMove(move) {
    this.game.play(move);
    const ending = this.game.ruleEnding();
    if (ending) return this.#finish(ending);
    this.#clock?.press();
    this.render();
    this.#nextTurn();
  }

  async #nextTurn() {
    if (!this.playing || this.game.turn() === this.humanColor) return;
    const go = this.#clock ? this.#clock.goLine() : `go movetime ${this.settings.time.moveMs}`;
    const game = this.game;
    const answer = await this.#engine.search(game.uciPosition(), go);
    if (!answer.current || game !== this.game || !this.playing) return;
    const move = answer.bestmove && game.parseUciMove(answer.bestmove);
    if (!move) {
      // Never expected: shown so that a fault is seen, and the game ends without a result.
      this.#ui.status.textContent = `The engine answered an illegal move: ${answer.bestmove}`;
      this.#ui.status.dataset.error = 'illegal-engine-move';
      this.#stopClock();
      return;
    }
    this.#playMove(move);
  }

  #onTick() {
    if (!this.#clock || !this.playing) return;
    const color = this.#clock.running;
    if (color && this.#clock.timeLeft(color) <= 0) {
      const other = opposite(color);
      this.#engine.cancel();
      const winner = this.game.canMate(other) ? other : undefined;
      this.#finish({ winner, reason: winner ? 'time' : 'timeout against insufficient material' });
      return;
    }
    this.#renderPlayers();
  }

  #finish(ending) {
    this.game.end(ending);
    this.#stopClock();
    this.#engine.cancel();
    this.render();
  }

  #stopClock() {
    this.#clock?.stop();
    clearInterval(this.#tick);
    this.#tick = undefined;
  }

  // The two players beside the board's edges, the side at the bottom of the board below: name,
  // and clock when the game has one.
  #renderPlayers() {
    const bottomColor = this.#board.orientation;
    const { top, bottom } = this.#ui.players;
    for (const [element, color] of [[bottom, bottomColor], [top, opposite(bottomColor)]]) {
      element.dataset.color = color;
      element.querySelector('.name').textContent = this.#playerName(color);
      const clock = element.querySelector('.clock');
      clock.hidden = !this.#clock;
      if (!this.#clock) continue;
      clock.textContent = formatClock(this.#clock.timeLeft(color));
      clock.classList.toggle('running', this.#clock.running === color);
    }
  }

  #playerName(color) {
    if (!this.settings) return capitalise(color);
    if (color === this.humanColor) return 'You';
    return this.#engine.name + (this.settings.elo !== undefined ? ` · ${this.settings.elo} Elo` : '');
  }

  #statusText() {
    if (!this.settings) return 'Choose a game and press New game.';
    const outcome = this.game.outcome();
    if (outcome) {
      return `${this.game.result()} · ${endingText(outcome)}`;
    }
    return this.game.turn() === this.humanColor ? 'Your move.' : `${this.#engine.name} is thinking…`;
  }

  // What kind of game this is: "Chess960 no. 417 · 5+3 · 1500 Elo".
  #gameInfo() {
    if (!this.settings) return '';
    const { time, elo } = this.settings;
    let start = this.settings.fen ? 'from a set-up position' : 'standard chess';
    if (this.chess960Number !== undefined) start = `Chess960 no. ${this.chess960Number}`;
    const pace = time.clock ? `${time.clock.baseMs / 60_000}+${time.clock.incrementMs / 1000}` : `${time.moveMs / 1000} s per move`;
    return [start, pace, elo !== undefined ? `${elo} Elo` : 'full strength'].join(' · ');
  }

  #pgnHeaders() {
    const engineName = this.#engine.name + (this.settings.elo !== undefined ? ` (${this.settings.elo} Elo)` : '');
    const time = this.settings.time;
    return {
      Event: this.chess960Number !== undefined ? `Chess960 game, start no. ${this.chess960Number}` : 'Casual game',
      Site: 'Galvorin web page',
      White: this.humanColor === 'white' ? 'Player' : engineName,
      Black: this.humanColor === 'black' ? 'Player' : engineName,
      TimeControl: time.clock ? `${time.clock.baseMs / 1000}+${time.clock.incrementMs / 1000}` : '-',
    };
  }
}

function opposite(color) {
  return color === 'white' ? 'black' : 'white';
}

function capitalise(text) {
  return text[0].toUpperCase() + text.slice(1);
}

// "White wins by checkmate", "Black wins on time", "Draw by stalemate".
export function endingText({ winner, reason }) {
  const who = winner ? `${capitalise(winner)} wins` : 'Draw';
  return `${who} ${reason === 'time' ? 'on' : 'by'} ${reason}`;
}

function pgnDate(date) {
  return date.toISOString().slice(0, 10).replaceAll('-', '.');
}
