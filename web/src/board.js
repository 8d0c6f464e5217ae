// The board on the page: chessground draws it and takes the moves; the position always comes from
// a Game, so the board never holds a position of its own.

import { Chessground } from '@lichess-org/chessground';
import { makeSquare, parseSquare } from 'chessops/util';

const PROMOTION_ROLES = ['queen', 'knight', 'rook', 'bishop'];
const PROMOTION_LETTERS = { queen: 'q', knight: 'n', rook: 'r', bishop: 'b' };

export class BoardView {
  #element;
  #ground;
  #onMove;
  #picker;

  // `onMove(uci)` is called with each move the player makes on the board, in UCI form (e7e8q),
  // or with undefined when the player calls a promotion off.
  constructor(element, onMove) {
    this.#element = element;
    this.#onMove = onMove;
    this.#ground = Chessground(element, {
      movable: { free: false, showDests: true, events: { after: (from, to) => this.#moved(from, to) } },
      premovable: { enabled: false },
      drawable: { enabled: true, visible: true },
      animation: { enabled: true, duration: 150 },
    });
  }

  get orientation() {
    return this.#ground.state.orientation;
  }

  // Shows the position after `ply` half-moves of `game`; `movable` is the colour that may move
  // ('white', 'black', 'both' or undefined for none).
  show(game, ply, { movable, orientation } = {}) {
    this.#closePicker();
    const pos = game.positions[ply];
    const last = ply > 0 ? game.moves[ply - 1].move : undefined;
    const canMove = movable === 'both' || movable === pos.turn;
    this.#ground.set({
      fen: game.fen(ply),
      turnColor: pos.turn,
      check: pos.isCheck() ? pos.turn : false,
      lastMove: last ? [makeSquare(last.from), makeSquare(last.to)] : undefined,
      orientation: orientation ?? this.orientation,
      movable: { color: canMove ? pos.turn : undefined, dests: canMove ? game.dests(ply) : new Map() },
    });
    this.pieceAt = (square) => pos.board.get(parseSquare(square));
  }

  // The pieces as the board shows them, in FEN's piece-placement form.
  shownPlacement() {
    return this.#ground.getFen();
  }

  flip() {
    this.#ground.toggleOrientation();
  }

  // Arrows as [{ from, to, brush }], e.g. the engine's best move.
  setArrows(arrows) {
    this.#ground.setAutoShapes(arrows.map(({ from, to, brush }) => ({ orig: from, dest: to, brush })));
  }

  #moved(from, to) {
    const piece = this.pieceAt(from);
    const lastRank = piece?.color === 'white' ? '8' : '1';
    if (piece?.role === 'pawn' && to[1] === lastRank) {
      this.#pickPromotion(piece.color, to, (role) => this.#onMove(role && from + to + PROMOTION_LETTERS[role]));
    } else {
      this.#onMove(from + to);
    }
  }

  // The choice of promotion piece, shown over the board in the file the pawn reached; a click
  // beside the choices takes the move back.
  #pickPromotion(color, square, choose) {
    this.#closePicker();
    const picker = document.createElement('div');
    picker.className = 'promotion';
    const file = square.charCodeAt(0) - 'a'.charCodeAt(0);
    const column = this.orientation === 'white' ? file : 7 - file;
    const fromTop = (color === 'white') === (this.orientation === 'white');
    PROMOTION_ROLES.forEach((role, index) => {
      const button = document.createElement('button');
      button.className = 'promotion-choice';
      button.dataset.role = role;
      button.title = `promote to ${role}`;
      button.style.left = `${column * 12.5}%`;
      button.style.top = `${(fromTop ? index : 7 - index) * 12.5}%`;
      button.innerHTML = `<piece class="${role} ${color}"></piece>`;
      button.addEventListener('click', (event) => {
        event.stopPropagation();
        this.#closePicker();
        choose(role);
      });
      picker.append(button);
    });
    picker.addEventListener('click', () => {
      this.#closePicker();
      choose(undefined);
    });
    this.#picker = picker;
    this.#element.append(picker);
  }

  #closePicker() {
    this.#picker?.remove();
    this.#picker = undefined;
  }
}
