// Reading the engine's answers: the option lines of `uci` and the `info` lines of a search.

// An option line, e.g. "option name UCI_Elo type spin default 1350 min 1350 max 2000".
// The name may hold blanks, so it runs up to " type ".
export function parseOptionLine(line) {
  const match = /^option name (.+?) type (\w+)(.*)$/.exec(line);
  if (!match) return undefined;
  const [, name, type, rest] = match;
  const option = { name, type };
  for (const key of ['default', 'min', 'max']) {
    const value = new RegExp(`\\b${key} (\\S*)`).exec(rest);
    if (!value) continue;
    option[key] = type === 'spin' ? Number(value[1]) : value[1];
  }
  return option;
}

// The words of an info line that carry one number each.
const NUMBER_FIELDS = ['depth', 'seldepth', 'multipv', 'time', 'nodes', 'nps', 'hashfull'];

// An info line of a search, read into { depth, multipv, score: { cp } | { mate }, bound, wdl, pv }.
// Lines without a principal variation (the closing node count, strings) give undefined.
export function parseInfoLine(line) {
  const words = line.trim().split(/\s+/);
  if (words[0] !== 'info') return undefined;
  const info = { multipv: 1 };
  for (let i = 1; i < words.length; i++) {
    const word = words[i];
    if (NUMBER_FIELDS.includes(word)) {
      info[word] = Number(words[++i]);
    } else if (word === 'score') {
      const kind = words[++i];
      info.score = { [kind]: Number(words[++i]) };
    } else if (word === 'lowerbound' || word === 'upperbound') {
      info.bound = word;
    } else if (word === 'wdl') {
      info.wdl = words.slice(i + 1, i + 4).map(Number);
      i += 3;
    } else if (word === 'pv') {
      info.pv = words.slice(i + 1);
      break;
    } else if (word === 'string') {
      return undefined;
    }
  }
  return info.pv && info.score ? info : undefined;
}

// A score seen from White, for the evaluation bar and the lines' labels: the engine reports it
// from the side to move.
export function whiteScore(score, turn) {
  const sign = turn === 'white' ? 1 : -1;
  return score.mate !== undefined ? { mate: sign * score.mate } : { cp: sign * score.cp };
}

export function formatScore(score) {
  if (score.mate !== undefined) return `${score.mate < 0 ? '-' : ''}M${Math.abs(score.mate)}`;
  const pawns = score.cp / 100;
  return `${pawns > 0 ? '+' : ''}${pawns.toFixed(2)}`;
}

// The short form on the evaluation bar, whose side already tells who is ahead: "M2", "0.5".
export function formatBarScore(score) {
  if (score.mate !== undefined) return `M${Math.abs(score.mate)}`;
  return (Math.abs(score.cp) / 100).toFixed(1);
}

// White's share of the evaluation bar, 0..1: a logistic curve of the centipawns, so that small
// edges show and large ones saturate; a mate fills it.
export function whiteBarShare(score) {
  if (score.mate !== undefined) return score.mate > 0 ? 1 : 0;
  return 1 / (1 + Math.exp(-score.cp / 250));
}
