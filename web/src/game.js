// The record of one game or analysed line: its start position, the moves played from it, and the
// rules that end it. The rules themselves (legal moves, check, mate) are chessops'.

import { Chess, castlingSide, normalizeMove } from 'chessops/chess';
import { chessgroundDests } from 'chessops/compat';
import { INITIAL_FEN, makeBoardFen, makeCastlingFen, makeFen, parseFen } from 'chessops/fen';
import { defaultGame, extend, makePgn, parsePgn, startingPosition } from 'chessops/pgn';
import { makeSan, parseSan } from 'chessops/san';
import { kingCastlesTo, makeSquare, makeUci, opposite, parseUci } from 'chessops/util';

const FIFTY_MOVE_HALFMOVES = 100;
const REPETITIONS_FOR_DRAW = 3;

const RESULT_TEXT = { white: '1-0', black: '0-1', draw: '1/2-1/2' };

export class Game {
  // `fen` is the start position; `chess960` says how castling is written to the engine (the king
  // taking its own rook) and in the PGN's Variant header.
  constructor(fen = INITIAL_FEN, { chess960 = false } = {}) {
    this.startFen = fen;
    this.chess960 = chess960;
    this.positions = [positionFromFen(fen)];
    this.moves = [];
    this.ending = undefined;
  }

  static fromPgn(text) {
    const [pgn] = parsePgn(text);
    if (!pgn) throw new Error('no game found in the PGN');
    const start = startingPosition(pgn.headers).unwrap(
      (pos) => pos,
      (error) => {
        throw new Error(`the PGN's start position is invalid (${error.message})`);
      },
    );
    const chess960 = /960/.test(pgn.headers.get('Variant') ?? '');
    const game = new Game(makeFen(start.toSetup()), { chess960 });
    for (const node of pgn.moves.mainline()) {
      const move = parseSan(game.position(), node.san);
      if (!move) throw new Error(`illegal move ${node.san} after ${game.moves.length} half-moves`);
      game.play(move);
    }
    return game;
  }

  // The same start and moves, without the ending: a line of its own to go on from.
  copy() {
    const game = new Game(this.startFen, { chess960: this.chess960 });
    for (const { move } of this.moves) game.play(move);
    return game;
  }

  get length() {
    return this.moves.length;
  }

  // The position after `ply` half-moves (the last one by default). Callers may change the copy.
  position(ply = this.length) {
    return this.positions[ply].clone();
  }

  turn(ply = this.length) {
    return this.positions[ply].turn;
  }

  fen(ply = this.length) {
    return makeFen(this.positions[ply].toSetup());
  }

  // Plays a legal move (castling as the king's two-step or as the king taking its rook) after the
  // last one, and returns its SAN; an illegal move throws.
  play(move) {
    const before = this.positions[this.length];
    const normal = normalizeMove(before, move);
    if (!before.isLegal(normal)) throw new Error(`illegal move ${makeUci(move)}`);
    const after = before.clone();
    const san = makeSan(before, normal);
    after.play(normal);
    this.moves.push({ move: normal, san, uci: this.#engineUci(before, normal) });
    this.positions.push(after);
    return san;
  }

  // Reads a move in UCI form (as the engine writes it) in the position after `ply` half-moves;
  // undefined when it is not a legal move there.
  parseUciMove(text, ply = this.length) {
    const move = parseUci(text);
    if (!move || !('from' in move)) return undefined;
    const pos = this.positions[ply];
    const normal = normalizeMove(pos, move);
    if (!pos.isLegal(normal)) return undefined;
    // Without Chess960 the king taking its rook is not how UCI writes castling.
    if (!this.chess960 && castlingSide(pos, normal) && makeUci(move) === makeUci(normal)) {
      return undefined;
    }
    return normal;
  }

  // Drops the moves after `ply` (and any ending that was declared on them).
  truncate(ply) {
    this.moves.length = ply;
    this.positions.length = ply + 1;
    this.ending = undefined;
  }

  // The engine's `position` command for the position after `ply` half-moves.
  uciPosition(ply = this.length) {
    const moves = this.moves.slice(0, ply).map((m) => m.uci);
    const start = this.startFen === INITIAL_FEN ? 'startpos' : `fen ${this.startFen}`;
    return `position ${start}${moves.length ? ` moves ${moves.join(' ')}` : ''}`;
  }

  // A variation in UCI form from the position after `ply`, as SAN moves, up to the first one
  // that is not legal.
  sanLine(uciMoves, ply = this.length) {
    const line = new Game(this.fen(ply), { chess960: this.chess960 });
    const sans = [];
    for (const text of uciMoves) {
      const move = line.parseUciMove(text);
      if (!move) break;
      sans.push(line.play(move));
    }
    return sans;
  }

  // The board's destinations of every movable piece in the position after `ply`.
  dests(ply = this.length) {
    return chessgroundDests(this.positions[ply], { chess960: this.chess960 });
  }

  // How the position after `ply` half-moves ends the game by the rules, or undefined:
  // { winner: 'white' | 'black' | undefined, reason }.
  ruleEnding(ply = this.length) {
    const pos = this.positions[ply];
    if (pos.isCheckmate()) return { winner: opposite(pos.turn), reason: 'checkmate' };
    if (pos.isStalemate()) return { winner: undefined, reason: 'stalemate' };
    if (pos.isInsufficientMaterial()) return { winner: undefined, reason: 'insufficient material' };
    if (this.#repetitions(ply) >= REPETITIONS_FOR_DRAW) {
      return { winner: undefined, reason: 'threefold repetition' };
    }
    if (pos.halfmoves >= FIFTY_MOVE_HALFMOVES) return { winner: undefined, reason: 'fifty-move rule' };
    return undefined;
  }

  // Whether `color` has material left that could ever mate: a side that flags against a lone
  // king draws.
  canMate(color) {
    return !this.positions[this.length].hasInsufficientMaterial(color);
  }

  // Ends the game for a reason beyond the position (resignation, time), or by the rules.
  end(ending) {
    this.ending = ending;
  }

  // The ending declared, or else the one the rules give the last position.
  outcome() {
    return this.ending ?? this.ruleEnding();
  }

  result() {
    const outcome = this.outcome();
    return outcome ? RESULT_TEXT[outcome.winner ?? 'draw'] : '*';
  }

  pgn(headers = {}) {
    const game = defaultGame();
    const all = { ...headers, Result: this.result() };
    if (this.startFen !== INITIAL_FEN) {
      if (this.chess960) all.Variant = 'Chess960';
      all.SetUp = '1';
      all.FEN = this.startFen;
    }
    const outcome = this.outcome();
    if (outcome) all.Termination = outcome.reason;
    for (const [name, value] of Object.entries(all)) game.headers.set(name, String(value));
    extend(game.moves, this.moves.map(({ san }) => ({ san })));
    return makePgn(game);
  }

  // How often the position after `last` half-moves stood on the board since the last capture or
  // pawn move.
  #repetitions(last) {
    const key = repetitionKey(this.positions[last]);
    const first = Math.max(0, last - this.positions[last].halfmoves);
    let count = 0;
    for (let ply = last; ply >= first; ply -= 2) {
      if (repetitionKey(this.positions[ply]) === key) count++;
    }
    return count;
  }

  // UCI writes castling as the king's two-step, and in Chess960 as the king taking its rook
  // (chessops' own form).
  #engineUci(pos, move) {
    const side = castlingSide(pos, move);
    if (this.chess960 || !side) return makeUci(move);
    return makeSquare(move.from) + makeSquare(kingCastlesTo(pos.turn, side));
  }
}

function positionFromFen(fen) {
  const setup = parseFen(fen.trim()).unwrap(
    (value) => value,
    (error) => {
      throw new Error(`invalid FEN (${error.message})`);
    },
  );
  return Chess.fromSetup(setup).unwrap(
    (value) => value,
    (error) => {
      throw new Error(`impossible position (${error.message})`);
    },
  );
}

// Positions repeat when the same side is to move with the same pieces, castling rights and
// capture en passant; an en-passant square that no pawn can take on does not count.
function repetitionKey(pos) {
  const ep = pos.epSquare !== undefined && canTakeEnPassant(pos) ? makeSquare(pos.epSquare) : '-';
  return [makeBoardFen(pos.board), pos.turn, makeCastlingFen(pos.board, pos.castles.castlingRights), ep].join(' ');
}

function canTakeEnPassant(pos) {
  const pawns = pos.board.pieces(pos.turn, 'pawn');
  for (const square of pawns) {
    if (pos.dests(square).has(pos.epSquare)) return true;
  }
  return false;
}
