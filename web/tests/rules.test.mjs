// The page's own logic that needs no browser: the game record and its endings, the engine's move
// forms, PGN, Chess960 start positions, the clock and the reading of the engine's lines.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { CLASSICAL_NUMBER, backRank, chess960Fen } from '../src/chess960.js';
import { Clock, formatClock } from '../src/clock.js';
import { Game } from '../src/game.js';
import { parseInfoLine, parseOptionLine, whiteScore } from '../src/uci-info.js';

function played(fen, moves, options) {
  const game = new Game(fen, options);
  for (const text of moves) {
    const move = game.parseUciMove(text);
    assert.ok(move, `${text} is legal after ${game.uciPosition()}`);
    game.play(move);
  }
  return game;
}

describe('endings by the rules', () => {
  const cases = [
    { name: 'checkmate', fen: undefined, moves: ['f2f3', 'e7e5', 'g2g4', 'd8h4'], ending: { winner: 'black', reason: 'checkmate' } },
    { name: 'stalemate', fen: 'k7/8/8/1Q6/8/8/8/7K w - - 0 1', moves: ['b5b6'], ending: { winner: undefined, reason: 'stalemate' } },
    { name: 'check is no stalemate', fen: 'k7/8/8/1Q6/8/8/8/7K w - - 0 1', moves: ['b5b7'], ending: undefined },
    { name: 'insufficient material', fen: 'k7/8/8/8/8/8/1r6/KN6 w - - 0 1', moves: ['a1b2'], ending: { winner: undefined, reason: 'insufficient material' } },
    {
      name: 'threefold repetition',
      fen: undefined,
      moves: ['g1f3', 'g8f6', 'f3g1', 'f6g8', 'g1f3', 'g8f6', 'f3g1', 'f6g8'],
      ending: { winner: undefined, reason: 'threefold repetition' },
    },
    { name: 'twofold is no draw', fen: undefined, moves: ['g1f3', 'g8f6', 'f3g1', 'f6g8'], ending: undefined },
    { name: 'fifty moves', fen: 'k7/8/8/8/8/8/8/KR6 w - - 99 80', moves: ['b1b2'], ending: { winner: undefined, reason: 'fifty-move rule' } },
    { name: 'mate on the fiftieth move', fen: 'k7/8/1K6/8/8/8/8/7R w - - 99 80', moves: ['h1h8'], ending: { winner: 'white', reason: 'checkmate' } },
  ];
  for (const { name, fen, moves, ending } of cases) {
    test(name, () => assert.deepEqual(played(fen, moves).ruleEnding(), ending));
  }

  test('a repetition counts only positions with the same en-passant capture', () => {
    // After 1. e4 the square e3 is named, but no black pawn can take there: the position
    // repeats the later ones where the FEN names no square.
    const game = played(undefined, ['e2e4', 'g8f6', 'g1f3', 'f6g8', 'f3g1', 'g8f6', 'g1f3', 'f6g8', 'f3g1']);
    assert.equal(game.ruleEnding()?.reason, 'threefold repetition');
  });
});

describe('moves as the engine writes them', () => {
  const castle = ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1c4', 'g8f6'];

  test('classical castling is the king two squares', () => {
    const game = played(undefined, [...castle, 'e1g1']);
    assert.equal(game.moves.at(-1).san, 'O-O');
    assert.match(game.uciPosition(), / e1g1$/);
    assert.equal(new Game().parseUciMove('e1h1'), undefined);
    assert.equal(played(undefined, castle).parseUciMove('e1h1'), undefined, 'the king taking its rook is not classical UCI');
  });

  test('Chess960 castling is the king taking its rook', () => {
    const fen = 'rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w KQkq - 0 1';
    const kingside = played(fen, ['b1h1'], { chess960: true });
    assert.equal(kingside.moves[0].san, 'O-O');
    assert.equal(kingside.fen().split(' ')[0], 'rk5r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1');
    assert.equal(kingside.uciPosition(), `position fen ${fen} moves b1h1`);
    const queenside = played(fen, ['b1a1'], { chess960: true });
    assert.equal(queenside.moves[0].san, 'O-O-O');
    assert.equal(queenside.fen().split(' ')[0], 'rk5r/pppppppp/8/8/8/8/PPPPPPPP/2KR3R');
  });

  test('with Chess960 rules even the classical start castles by taking the rook', () => {
    const game = played(chess960Fen(CLASSICAL_NUMBER), [...castle, 'e1h1'], { chess960: true });
    assert.equal(game.moves.at(-1).san, 'O-O');
    assert.match(game.uciPosition(), /^position startpos moves .* e1h1$/);
  });

  test('the start position is written startpos, any other one by FEN', () => {
    assert.equal(played(undefined, ['e2e4']).uciPosition(), 'position startpos moves e2e4');
    const fen = '7k/1P6/8/8/8/8/8/K7 w - - 0 1';
    assert.equal(played(fen, ['b7b8n']).uciPosition(), `position fen ${fen} moves b7b8n`);
  });

  test('a principal variation reads as SAN up to its first illegal move', () => {
    assert.deepEqual(new Game().sanLine(['e2e4', 'e7e5', 'e1e3', 'd7d5']), ['e4', 'e5']);
  });
});

describe('PGN', () => {
  test('a game goes out and comes back move for move, with its start and variant', () => {
    const game = played(chess960Fen(0), ['e2e3', 'e7e6', 'e1f3', 'e8f6'], { chess960: true });
    game.end({ winner: 'white', reason: 'resignation' });
    const text = game.pgn({ White: 'Player', Black: 'Galvorin' });
    assert.match(text, /\[Variant "Chess960"\]/);
    assert.match(text, /\[Result "1-0"\]/);
    assert.match(text, /\[FEN "bbqnnrkr\/pppppppp\/8\/8\/8\/8\/PPPPPPPP\/BBQNNRKR w KQkq - 0 1"\]/);
    assert.match(text, /1\. e3 e6 2\. Nf3 Nf6 1-0/);
    const back = Game.fromPgn(text);
    assert.equal(back.chess960, true);
    assert.deepEqual(back.moves.map((m) => m.uci), game.moves.map((m) => m.uci));
  });

  test('an illegal move in a pasted PGN is named', () => {
    assert.throws(() => Game.fromPgn('1. e4 e5 2. Ke3 *'), /illegal move Ke3 after 2 half-moves/);
  });

  test('an invalid FEN is refused with a reason', () => {
    assert.throws(() => new Game('8/8/8/8/8/8/8/8 w - - 0 1'), /impossible position/);
    assert.throws(() => new Game('not a fen'), /invalid FEN/);
  });
});

describe('Chess960 start positions', () => {
  test('known numbers give their back ranks', () => {
    const known = { 0: 'BBQNNRKR', 1: 'BQNBNRKR', [CLASSICAL_NUMBER]: 'RNBQKBNR', 959: 'RKRNNQBB' };
    for (const [number, rank] of Object.entries(known)) assert.equal(backRank(Number(number)), rank, `position ${number}`);
  });

  test('all 960 numbers give distinct legal back ranks', () => {
    const ranks = new Set();
    for (let n = 0; n < 960; n++) {
      const rank = backRank(n);
      const bishops = [...rank].flatMap((p, file) => (p === 'B' ? [file % 2] : []));
      const king = rank.indexOf('K');
      assert.deepEqual(bishops.sort(), [0, 1], `${n}: bishops on both colours`);
      assert.ok(rank.indexOf('R') < king && rank.lastIndexOf('R') > king, `${n}: king between the rooks`);
      ranks.add(rank);
    }
    assert.equal(ranks.size, 960);
  });
});

describe('the clock', () => {
  test('the side to move loses time, the mover gains the increment', () => {
    let now = 0;
    const clock = new Clock({ baseMs: 60_000, incrementMs: 2_000 }, () => now);
    clock.start('white');
    now = 5_000;
    clock.press();
    now = 6_000;
    assert.equal(clock.timeLeft('white'), 57_000);
    assert.equal(clock.timeLeft('black'), 59_000);
    assert.equal(clock.goLine(), 'go wtime 57000 btime 59000 winc 2000 binc 2000');
  });

  test('the display shows tenths under ten seconds', () => {
    assert.equal(formatClock(185_000), '3:05');
    assert.equal(formatClock(9_450), '0:09.4');
  });
});

describe("the engine's lines", () => {
  test('an option line with a spaced name', () => {
    assert.deepEqual(parseOptionLine('option name Clear Hash type button '), { name: 'Clear Hash', type: 'button' });
    assert.deepEqual(parseOptionLine('option name UCI_Elo type spin default 1350 min 1350 max 2000'), {
      name: 'UCI_Elo', type: 'spin', default: 1350, min: 1350, max: 2000,
    });
  });

  test('an info line with a mate score and wdl', () => {
    const info = parseInfoLine('info depth 12 seldepth 24 multipv 2 score mate -3 wdl 0 1 999 time 3 nodes 10 nps 9 pv d5g8 f8g8');
    assert.deepEqual(info, {
      depth: 12, seldepth: 24, multipv: 2, score: { mate: -3 }, wdl: [0, 1, 999], time: 3, nodes: 10, nps: 9, pv: ['d5g8', 'f8g8'],
    });
    assert.deepEqual(whiteScore(info.score, 'black'), { mate: 3 });
  });

  test('lines without a variation are not search lines', () => {
    assert.equal(parseInfoLine('info nodes 9076 time 215 nps 42137 hashfull 2'), undefined);
    assert.equal(parseInfoLine('info string score cp 3 pv e2e4'), undefined);
  });
});
