// The score scale: centipawns from the side to move's view. The evaluator, the search, the table
// and the reports all read their bounds from here, each derived from the limit of the scale and
// the ply limit of the search, so that none of them can drift from the others.
#pragma once

// No evaluation and no search result lies outside -SCORE_LIMIT ... SCORE_LIMIT.
constexpr int SCORE_LIMIT = 20000;

// A side checkmated at ply p scores p - MATE_VALUE: the nearer the mate, the larger the score.
constexpr int MATE_VALUE = SCORE_LIMIT;

// The score of the side to move at a node when it mates, or is mated, at ply.
constexpr int mateIn(int ply) {
    return MATE_VALUE - ply;
}
constexpr int matedIn(int ply) {
    return ply - MATE_VALUE;
}

// Plies run from 0 at the root to MAX_PLY; no line of the search is longer.
constexpr int MAX_PLY = 100;
// Per-ply arrays hold a slot for every ply 0 ... MAX_PLY.
constexpr int PLY_SLOTS = MAX_PLY + 1;

// A mate at the search's ply limit, the farthest one it can find. Scores from here outward are
// mate scores: the table keeps them as distances from the storing node, and the pruning rules
// leave bounds beyond it alone.
constexpr int MATE_IN_MAX_PLY = mateIn(MAX_PLY);

// Scores beyond +-MATE_REPORT_LIMIT are reported as "mate N". The band is wider than the search's
// own mate scores: a mate the table hands to a node at another ply may lie up to MAX_PLY plies
// further off, and the table leaves a score beyond MATE_IN_MAX_PLY as it is.
constexpr int MATE_REPORT_BAND = 300;
static_assert(MATE_REPORT_BAND >= 2 * MAX_PLY, "every mate the search can return is reported");
constexpr int MATE_REPORT_LIMIT = MATE_VALUE - MATE_REPORT_BAND;

// Endgame-table wins and losses are a band of their own, below every mate score and above the
// evaluation of every position with both kings (all the material one side can have scores far
// below it; only a position whose king a search has taken evaluates out to SCORE_LIMIT): a
// tablebase win found at ply p scores tablebaseWinIn(p), so that the search prefers
// the nearer one, and it is reported as a large "cp" value while a mate stays "mate N". The table
// keeps them as distances from the storing node like mates, so they may lie up to MAX_PLY further
// off; the band below them is left free for that.
constexpr int TABLEBASE_WIN_VALUE = MATE_REPORT_LIMIT - 1;
constexpr int tablebaseWinIn(int ply) {
    return TABLEBASE_WIN_VALUE - ply;
}
constexpr int tablebaseLossIn(int ply) {
    return ply - TABLEBASE_WIN_VALUE;
}
constexpr int TABLEBASE_WIN_IN_MAX_PLY = tablebaseWinIn(MAX_PLY);

// A score of the tablebase band as the search returns it, before the table shifts it.
constexpr bool isTablebaseScore(int score) {
    const int magnitude = score < 0 ? -score : score;
    return magnitude >= TABLEBASE_WIN_IN_MAX_PLY && magnitude <= TABLEBASE_WIN_VALUE;
}

// What a score is of the true value: at least it, at most it, or exactly it. Kept as bits, so
// that the table can store a bound beside flags of its own.
constexpr int BOUND_LOWER = 1;
constexpr int BOUND_UPPER = 2;
constexpr int BOUND_EXACT = 4;
