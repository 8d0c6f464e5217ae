// Chess960 start positions by their standard number 0..959 (518 is the classical start).

export const CHESS960_POSITIONS = 960;
export const CLASSICAL_NUMBER = 518;

// Where the two knights stand among the five squares left after the bishops and the queen.
const KNIGHT_PLACES = [
  [0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4],
];

// The back rank of position `number`, as piece letters from the a-file to the h-file: the number
// names the light-squared bishop's file, then the dark-squared bishop's, the queen's place among
// the six free squares, the knights' places among the five left; rook, king, rook fill the rest.
export function backRank(number) {
  if (!Number.isInteger(number) || number < 0 || number >= CHESS960_POSITIONS) {
    throw new RangeError(`no Chess960 position ${number}`);
  }
  const rank = new Array(8).fill(undefined);
  let n = number;
  rank[2 * (n % 4) + 1] = 'B';
  n = Math.floor(n / 4);
  rank[2 * (n % 4)] = 'B';
  n = Math.floor(n / 4);
  placeOnFree(rank, n % 6, 'Q');
  n = Math.floor(n / 6);
  const free = freeFiles(rank);
  for (const place of KNIGHT_PLACES[n]) rank[free[place]] = 'N';
  for (const piece of ['R', 'K', 'R']) placeOnFree(rank, 0, piece);
  return rank.join('');
}

function freeFiles(rank) {
  return [...rank.keys()].filter((file) => rank[file] === undefined);
}

function placeOnFree(rank, index, piece) {
  rank[freeFiles(rank)[index]] = piece;
}

// The FEN of start position `number`, castling rights written as KQkq: each side's rooks are
// the outermost ones on its back rank, which is what KQkq names.
export function chess960Fen(number) {
  const white = backRank(number);
  return `${white.toLowerCase()}/pppppppp/8/8/8/8/PPPPPPPP/${white} w KQkq - 0 1`;
}

export function randomChess960Number(random = Math.random) {
  return Math.floor(random() * CHESS960_POSITIONS);
}
