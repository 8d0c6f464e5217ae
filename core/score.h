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
