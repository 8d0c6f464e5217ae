// The search object: iterative deepening over a principal-variation alpha-beta search with a
// zero-window search for the other nodes, a quiescence search at the leaves, a staged move picker
// and a transposition table. One object serves one search at a time on one thread; the front end
// sets its limits and attaches the table and the stop flag before each search.
//
// Scores are centipawns from the side to move's view within -MATE_VALUE ... MATE_VALUE; a side
// checkmated at ply p scores p - MATE_VALUE. Plies run from 0 at the root to MAX_PLY; nothing is
// searched beyond ply 98.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "board/board.h"
#include "core/score.h"
#include "core/types.h"
#include "eval/evaluator.h"
#include "search/search_limits.h"
#include "search/strength.h"
#include "search/transposition_table.h"

constexpr int PLY_SLOTS = MAX_PLY + 1;
constexpr int MAX_SEARCH_PLY = 98;  // a node beyond this ply returns its static evaluation
constexpr std::int64_t NO_DEADLINE = INT64_MAX;

class MovePicker;
class SearchThreads;

// What a parent tells a child.
struct NodeInfo {
    bool inCheck;   // the side to move at the child stands in check
    Move lastMove;  // the move that led to the child; NO_MOVE after a null move
};

struct PvLine {
    std::int32_t length;
    Move moves[PLY_SLOTS];

    void clear() {
        length = 0;
        for (Move& m : moves) m = NO_MOVE;
    }
};

class SimplePVSearch {
public:
    SimplePVSearch();
    SimplePVSearch(const SimplePVSearch&) = delete;
    SimplePVSearch& operator=(const SimplePVSearch&) = delete;
    virtual ~SimplePVSearch() = default;

    // One complete search on a copy of board: info lines, then one bestmove line (when
    // outputEnabled). Needs attach() first.
    virtual void search(const Board& board);
    // Leaves of the legal move tree to depth, through the move picker down to the last ply, whose
    // legal moves are counted without being made; prints its node count and time at ply 1 when
    // outputEnabled. Negative depths count as 0. Needs no table.
    virtual std::int64_t perft(Board& board, int depth, int ply);
    virtual int getScore() { return lastScore; }
    // The bestmove line of the last search, also when outputEnabled was off.
    const std::string& lastAnswer() const { return answer; }
    // Seeds the random choice of a weakened search; once per game, so that a game replays exactly
    // from its seed.
    void seedChoice(std::uint64_t seed) { choiceRandom.seed(seed); }

    // The table the search probes and stores, the flag that asks it to stop and the flag that
    // ends pondering ("ponderhit"); both flags are read relaxed and may be null when nobody will
    // set them.
    void attach(TranspositionTable* table, const std::atomic<bool>* stopRequested,
                const std::atomic<bool>* ponderHit = nullptr);

    // The node count as other threads may read it: brought up to date at the clock-poll interval
    // and at the end of a search.
    std::uint64_t publishedNodeCount() const {
        return publishedNodes.load(std::memory_order_relaxed);
    }
    void publishNodeCount() const { publishedNodes.store(nodes, std::memory_order_relaxed); }

    // Processor time of the calling thread, in milliseconds and in microseconds.
    static long cpuTimeMs();
    static std::int64_t cpuTimeMicros();
    // Whether the search must end now. Once a stop request or the deadline has been seen the
    // answer stays yes for the rest of the search, so every level unwinds at once, however the
    // node count moves on afterwards; each search starts without it. Asked several times at every
    // node, so only the clock poll leaves the inline path.
    bool mustStop() {
        if ((nodes & CLOCK_POLL_MASK) == 0) return pollClock();
        if (!stopped) stopped = stopFlagSet();
        return stopped;
    }
    static void updatePv(PvLine& parentLine, const Move& move, const PvLine& childLine);
    // Asks for the table bucket of the position after the move, so that it is on its way from
    // memory before the child probes it; perft, which has no table, asks for nothing.
    void prefetchChild(const Board& board, const Move& move) const {
        if (table != nullptr) table->prefetch(board.keyAfterGuess(move));
    }

    // Move ordering; the staged picking itself is the MovePicker's.
    static Move* pickBest(MoveIterator& iterator);
    void scoreMoves(const Board& board, MoveIterator& iterator) const;
    static int staticExchange(const Board& board, const Move& move);
    void updateKillers(const Board& board, const Move& move, int ply);
    void updateHistory(const Board& board, const Move& move, int depth);
    static void sortByScore(MoveIterator& iterator);
    static void sortByCounts(MoveIterator& iterator, std::uint64_t* counts);

    // The searches.
    int iterativeDeepening(Board& board);
    int searchRoot(Board& board, int& alpha, int& beta, int depth);
    void printSearchInfo(const PvLine& line, int score, long timeMs, int hashFull, int depth,
                         int selDepthReached, int lower, int upper) const;
    int pvSearch(Board& board, const NodeInfo& node, int alpha, int beta, int depth, int ply,
                 PvLine& pv);
    int zwSearch(Board& board, const NodeInfo& node, int beta, int depth, int ply, PvLine& pv,
                 bool allowNull);
    int quiescence(Board& board, const NodeInfo& node, int alpha, int beta, int qdepth, int ply,
                   PvLine& pv, bool pvFlag);

    // Set by the front end between searches. A search whose depth loop ends by itself while it
    // ponders, or under "go infinite", holds its final report until it is asked for.
    SearchLimits limits;
    bool outputEnabled = true;
    // The helper threads searching beside this one, which it stops before its final report and
    // whose nodes its reports count; null for a search of its own.
    SearchThreads* helpers = nullptr;
    // 0 for a search that reports; helpers are numbered from 1, and their number decides which
    // iterations they leave out.
    int helperNumber = 0;

    int lastScore = 0;
    long startTimeMs = 0;
    long searchTimeMs = 0;
    std::uint64_t nodes = 0;
    std::int64_t deadline = 0;  // processor-clock microseconds at which a timed search stops
    std::int64_t wallDeadline = NO_DEADLINE;  // wall-clock microseconds at which it stops
    MoveIterator rootMoves;
    Move killerMoves[PLY_SLOTS][2];
    std::uint64_t rootNodeCounts[MAX_MOVES];
    std::int32_t historyTable[PIECE_CODES][SQUARE_COUNT];
    Evaluator evaluator;
    NodeInfo rootNode{false, NO_MOVE};
    int selDepth = 0;
    int aspirationDelta = 0;

private:
    std::int64_t perftLeaves(Board& board, int depth, int ply);
    bool stopFlagSet() const {
        return stopRequested != nullptr && stopRequested->load(std::memory_order_relaxed);
    }
    // A ponder search ponders until "ponderhit"; meanwhile it keeps no clock.
    bool pondering() const {
        return limits.ponder &&
               !(ponderHit != nullptr && ponderHit->load(std::memory_order_relaxed));
    }
    bool onTheClock() const { return limits.timed() && !pondering(); }
    bool answerHeld() const { return limits.mode == INFINITE || pondering(); }
    bool limitReached() const;
    // The clock is read, and the node count published, once per 1024 nodes: about a millisecond
    // where nodes are slowest.
    static constexpr std::uint64_t CLOCK_POLL_MASK = 1023;
    bool pollClock();
    bool skipsIteration(int depth) const;
    std::uint64_t reportedNodes() const;
    void waitUntilAnswerWanted() const;
    void resetPerSearchState();
    void generateRootMoves(Board& board);
    void aspirationWindow(const int* scores, int depth, int& alpha, int& beta);
    bool timedSearchEnds(int depth, const Move& easyMove, const Move& bestMove, const int* scores,
                         const long* times) const;
    void orderRootMoves(Board& board);
    // What a move just made on the board means for searching it: the child node, the depth the
    // child is searched to, and whether the move may be tried a ply shallower first.
    struct MadeMove {
        NodeInfo child;
        int depth;
        bool reducible;
    };
    static MadeMove madeMoveFacts(const Board& board, const Move& move, bool parentInCheck,
                                  int depth);
    // The best score of a node's moves so far and its window's lower edge, which a score above it
    // raises; the move that raised it last heads the node's line.
    struct NodeBest {
        int score;
        int alpha;
        Move move;
    };
    static void noteScore(NodeBest& best, int score, const Move& move, PvLine& pv,
                          const PvLine& line);
    int searchRootMove(Board& board, const Move& move, int alpha, int beta, int depth,
                       bool fullWindow, bool reduceOk, PvLine& line);
    void adoptRootLine(Move& move, int score, const PvLine& line, int depth, int lower, int upper);
    std::optional<int> razorCutoff(Board& board, const NodeInfo& node, int beta, int depth, int ply,
                                   PvLine& pv, int eval);
    std::optional<int> nullMoveCutoff(Board& board, Key key, int beta, int depth, int ply,
                                      PvLine& line);
    int verifiedScore(Board& board, const NodeInfo& child, int beta, int newDepth, int reduction,
                      int ply, PvLine& line);
    void learnRefutation(const Board& board, const Move& move, int depth, int ply);
    bool makeNextLegalMove(MovePicker& picker, Board& board, Move& move, UndoRecord& undo);
    void storeResult(Key key, int best, int startAlpha, int depth, int ply, const Move& bestMove);

    // The last iteration that ran to its end: its line holds the move the search plays.
    struct CompletedIteration {
        PvLine line;
        int depth;
        int selDepth;
        int alpha;
        int beta;
    };

    // MultiPV: line 1 is searched as a single-line search searches it; each further line searches
    // the root moves not chosen yet with a full window, and the lines are then ranked by score.
    struct RankedLine {
        PvLine line;
        int score;
    };
    int searchLines(Board& board, int& alpha, int& beta, int depth);
    bool chosenAlready(const Move& move) const;
    void printLines(const RankedLine* ranked, int count, long timeMs, int hashFull, int depth,
                    int selDepthReached) const;
    void playWeakenedChoice(int randomCentipawns, Move& bestMove, Move& ponderMove);
    ChoiceRandom choiceRandom;

    int lineCount = 1;  // root lines this search searches: MultiPV or more, at most the root moves
    int reportedLineCount = 1;  // of them, the lines MultiPV asks to see
    int linesChosen = 0;        // lines of the running iteration searched so far
    RankedLine lines[MAX_MULTI_PV];
    RankedLine completedLines[MAX_MULTI_PV];
    int completedLineCount = 0;

    PvLine rootLine;       // the line of the running iteration
    bool stopped = false;  // a stop or time-out has been seen in this search
    CompletedIteration completed;
    std::string answer;

    TranspositionTable* table = nullptr;
    const std::atomic<bool>* stopRequested = nullptr;
    const std::atomic<bool>* ponderHit = nullptr;
    mutable std::atomic<std::uint64_t> publishedNodes{0};
};
