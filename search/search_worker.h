// One search thread's worker: iterative deepening over a principal-variation search. It owns all
// of its thread's state (ordering tables, counts, root moves and lines), so that the threads of a
// search share nothing but the transposition table.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "board/board.h"
#include "core/score.h"
#include "core/types.h"
#include "eval/evaluator.h"
#include "search/move_facts.h"
#include "search/move_ordering.h"
#include "search/pv_line.h"
#include "search/search_limits.h"
#include "search/search_manager.h"
#include "search/search_report.h"
#include "search/time_manager.h"
#include "search/transposition_table.h"
#include "tablebase/tablebase.h"

// A node beyond this ply returns its static evaluation. Two plies short of MAX_PLY, so that the
// lines, the killer slots and the mate scores of the nodes still searched stay within it.
constexpr int MAX_SEARCH_PLY = MAX_PLY - 2;

// What a parent tells a child.
struct NodeInfo {
    bool inCheck;   // the side to move at the child stands in check
    Move lastMove;  // the move that led to the child; NO_MOVE after a null move
};

class SearchWorker {
public:
    // Thread 0 is the main search, which reports and answers; helpers are numbered from 1, and
    // their number decides which iterations they leave out.
    explicit SearchWorker(int threadNumber = 0);
    SearchWorker(const SearchWorker&) = delete;
    SearchWorker& operator=(const SearchWorker&) = delete;

    // One complete search on a copy of board within searchLimits: for the main search, info lines
    // and then one bestmove line, unless silenced. A search whose depth loop ends by itself
    // while it ponders, or under "go infinite", holds its final report until it is asked for.
    // Needs attach() first. tablebaseRanking is what the tables said of the root (see
    // tablebase::rankRoot); a search without tables passes none.
    void search(const Board& board, const SearchLimits& searchLimits,
                const tablebase::RootRanking& tablebaseRanking = tablebase::RootRanking());
    int getScore() const { return lastScore; }
    // The bestmove line of the main search's last search, also of a silenced one.
    const std::string& lastAnswer() const { return manager->lastAnswer(); }
    // Seeds the main search's random choice of a weakened search (see SearchManager).
    void seedChoice(std::uint64_t seed) { manager->seedChoice(seed); }

    // The table the search probes and stores, the flag that asks it to stop and the flag that
    // ends pondering ("ponderhit"); both flags are read relaxed and may be null when nobody will
    // set them.
    void attach(TranspositionTable* table, const std::atomic<bool>* stopRequested,
                const std::atomic<bool>* ponderHit = nullptr);

    // The nodes of the last search, or of the running one on its own thread.
    std::uint64_t nodeCount() const { return nodes; }
    // The processor time of the last search.
    long timeSpentMs() const { return searchTimeMs; }
    // The node count as other threads may read it: brought up to date at the clock-poll interval
    // and at the end of a search.
    std::uint64_t publishedNodeCount() const {
        return publishedNodes.load(std::memory_order_relaxed);
    }
    // The probes of the tables that found a value, published with the node count.
    std::uint64_t publishedTablebaseHits() const {
        return publishedHits.load(std::memory_order_relaxed);
    }
    // No nodes and no tablebase hits counted, published as well: for a helper about to be woken
    // for a search.
    void clearNodeCount() {
        nodes = 0;
        tablebaseHits = 0;
        publishNodeCount();
    }

    // The main search's helper threads for its next search, which it stops before its final
    // report and whose nodes its reports count; null for a search of its own.
    void setHelpers(ThreadPool* pool) { manager->setHelpers(pool); }
    int threadNumber() const { return helperNumber; }

    // The main search prints no reports and no answer from now on, as the benchmark's and the
    // tests' searches need; a helper never prints.
    void silence() { outputEnabled = false; }

    // Where the engine has no threads, the command loop runs every search itself and reads no
    // input meanwhile: the main search calls poll now and then (every CLOCK_POLL_MASK + 1 nodes,
    // and while an infinite or ponder search holds its answer), so that a "stop" reaches it. None
    // is set where the command loop has a thread of its own.
    using InputPoll = void (*)();
    static void setInputPoll(InputPoll poll);

private:
    // The tests that call one node's search or start the clock by hand reach in through it.
    friend struct SearchTestAccess;

    void publishNodeCount() const {
        publishedNodes.store(nodes, std::memory_order_relaxed);
        publishedHits.store(tablebaseHits, std::memory_order_relaxed);
    }

    // Endgame tables at a node: only after a capture or a pawn move (the library's win/draw/loss
    // tables know nothing of the fifty-move counter), at least SyzygyProbeDepth from the horizon,
    // in a position they hold. Without tables the first test fails, so the search pays one branch.
    bool probesTablebase(const Board& board, int depth) const {
        return tablebasePieces != 0 && board.halfMoveClock == 0 &&
               depth >= limits.settings.tablebase.probeDepth &&
               tablebase::holds(board, tablebasePieces);
    }
    // The node's score when the tables' outcome settles the window alpha ... beta; it is stored
    // in the table like any bound.
    std::optional<int> tablebaseCutoff(const Board& board, Key key, int alpha, int beta, int depth,
                                       int ply);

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

    // The searches.
    int iterativeDeepening(Board& board);
    int searchRoot(Board& board, int& alpha, int& beta, int depth);
    // The reports, by the main search when outputEnabled: a single line searched in the window
    // lower ... upper, and the kept lines of a MultiPV iteration.
    bool reports() const { return isMainSearch() && outputEnabled; }
    search_report::Progress progressAt(int depth, int selDepthReached) const;
    void reportLine(const PvLine& line, int score, int depth, int selDepthReached, int lower,
                    int upper);
    void reportLastLine(const Move& bestMove) const;
    void reportKeptLines(int depth, int selDepthReached) const;
    void reportAnswer(const Move& bestMove, const Move& ponderMove);
    int pvSearch(Board& board, const NodeInfo& node, int alpha, int beta, int depth, int ply,
                 PvLine& pv);
    int zwSearch(Board& board, const NodeInfo& node, int beta, int depth, int ply, PvLine& pv,
                 bool allowNull);
    int quiescence(Board& board, const NodeInfo& node, int alpha, int beta, int qdepth, int ply,
                   PvLine& pv, bool pvFlag);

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
    // The tablebase hits of the running search over all threads, as far as the helpers have
    // published theirs.
    std::uint64_t reportedTablebaseHits() const;
    void waitUntilAnswerWanted() const;
    // The main search calls the input poll, if one is set.
    void letInputIn() const;
    void resetPerSearchState();
    void generateRootMoves(Board& board);
    bool rootAllows(const Move& move) const;
    void aspirationWindow(const int* scores, int depth, int& alpha, int& beta);
    bool easyMoveHeld(const Move& easyMove, const Move& bestMove) const;
    void orderRootMoves(Board& board);
    int lateMoveReduction(const Board& board, const Move& move,
                          const search_facts::MoveFacts& facts, int depth, int quiets,
                          const search_facts::ReductionRule& rule) const;
    template <typename ShallowSearch>
    bool deepenForTableMove(const NodeInfo& node, Key key, int depth, int minDepth, int ply,
                            Move& hashMove, ShallowSearch shallowSearch);
    Move storedMove(Key key, int ply) const;
    // The best score of a node's moves so far and its window's lower edge, which a score above it
    // raises; the move that raised it last heads the node's line.
    struct NodeBest {
        int score;
        int alpha;
        Move move;
    };
    static void noteScore(NodeBest& best, int score, const Move& move, PvLine& pv,
                          const PvLine& line);
    int searchRootMove(Board& board, const Move& move, const search_facts::MoveFacts& facts,
                       int alpha, int beta, int depth, bool fullWindow, int reduction,
                       PvLine& line);
    void adoptRootLine(Move& move, int score, const PvLine& line, int depth, int lower, int upper);
    std::optional<int> razorCutoff(Board& board, const NodeInfo& node, int beta, int depth, int ply,
                                   PvLine& pv, int eval);
    std::optional<int> nullMoveCutoff(Board& board, Key key, int beta, int depth, int ply,
                                      PvLine& line);
    int verifiedScore(Board& board, const NodeInfo& child, int beta, int newDepth, int reduction,
                      int ply, PvLine& line);
    void storeResult(Key key, int best, int startAlpha, int depth, int ply, const Move& bestMove);

    // MultiPV: line 1 is searched as a single-line search searches it; each further line searches
    // the root moves not chosen yet with a full window, and the lines are then ranked by score.
    int searchLines(Board& board, int& alpha, int& beta, int depth);
    // The main search alone has a manager: it reports, ranks the lines and answers.
    bool isMainSearch() const { return manager != nullptr; }
    bool ranksLines() const { return isMainSearch() && manager->ranksLines(); }
    bool chosenAlready(const Move& move) const {
        return isMainSearch() && manager->chosenAlready(move);
    }

    // How the reports of this search write its scores: set from the limits and the root position.
    search_report::ScoreForm scoreForm{false, 0, false};
    const int helperNumber;  // see the constructor
    bool outputEnabled = true;
    std::unique_ptr<SearchManager> manager;  // the main search's alone
    SearchLimits limits;                     // of the running search
    // What the tables said of its root; when they ranked it, the root searches their best moves.
    tablebase::RootRanking rootRanking;

    int lastScore = 0;
    long searchTimeMs = 0;
    std::uint64_t nodes = 0;
    int tablebasePieces = 0;  // the most pieces the running search probes, 0 for no probes
    std::uint64_t tablebaseHits = 0;
    TimeManager timeManager;
    MoveIterator rootMoves;
    std::uint64_t rootNodeCounts[MAX_MOVES];
    Evaluator evaluator;
    OrderingTables ordering{evaluator};  // after the evaluator, whose values it scores by
    NodeInfo rootNode{false, NO_MOVE};
    int selDepth = 0;
    int aspirationDelta = 0;

    PvLine rootLine;               // the line of the running iteration
    bool stopped = false;          // a stop or time-out has been seen in this search
    CompletedIteration completed;  // the last iteration that ran to its end

    TranspositionTable* table = nullptr;
    const std::atomic<bool>* stopRequested = nullptr;
    const std::atomic<bool>* ponderHit = nullptr;
    mutable std::atomic<std::uint64_t> publishedNodes{0};
    mutable std::atomic<std::uint64_t> publishedHits{0};
};

// Internal iterative deepening: a node at least minDepth deep, out of check and without a table
// move first runs shallowSearch, its own search at a lower depth, since good ordering is worth
// most in deep nodes and a cut-off is cheapest with the best move first; the move that search
// leaves in the table then goes first. False when the search was stopped meanwhile.
template <typename ShallowSearch>
bool SearchWorker::deepenForTableMove(const NodeInfo& node, Key key, int depth, int minDepth,
                                      int ply, Move& hashMove, ShallowSearch shallowSearch) {
    if (depth < minDepth || node.inCheck || hasMove(hashMove)) return true;
    shallowSearch();
    if (mustStop()) return false;
    hashMove = storedMove(key, ply);
    return true;
}
