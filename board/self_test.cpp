#include <string>

#include "board/board.h"
#include "core/output.h"
#include "core/processor_clock.h"
#include "core/rate.h"

namespace {

constexpr int SELF_TEST_PASSES = 1000000;

}  // namespace

// Every pseudo-legal move is made and unmade at once, without a legality test: the position must
// come back unchanged each time, which the two key lines confirm.
void Board::selfTest() {
    print("");
    const std::int64_t t0 = processorTimeMicros();
    const int side = sideToMove;
    std::uint64_t pairs = 0;
    MoveList list;
    for (int pass = 0; pass < SELF_TEST_PASSES; ++pass) {
        MoveIterator iterator(list);
        generateAllMoves(iterator, side);
        for (std::size_t i = 0; i < list.count; ++i) {
            ++pairs;
            UndoRecord undo;
            makeMove(list.moves[i], undo);
            unmakeMove(undo);
        }
    }
    // One reading of the clock for both lines, so that the rate is that of the time printed.
    const std::int64_t elapsedMicros = processorTimeMicros() - t0;
    writeLine("sideToMove:  " + std::to_string(sideToMove));
    writeLine("Key inc:     " + std::to_string(key));
    writeLine("Key gen:     " + std::to_string(computeKey()));
    writeLine("Time:        " + std::to_string(elapsedMicros / 1000));
    writeLine("Perft:       " + std::to_string(pairs));
    writeLine("MoveCounter: " + std::to_string(moveCounter));
    writeLine("NPS:         " + std::to_string(perSecond(pairs, elapsedMicros)));
}

void runBoardSelfTests() {
    Board t1;
    writeLine("teste -----------------------------");
    Board t2(t1);
    t1.setMovesFromStart(
        "c2c4 h7h6 g1f3 g7g6 e2e4 f7f6 f3h4 e7e6 h4g6 d7d6 g6h8 c7c6 d2d4 b7b6 b1c3 a7a6 d1h5");
    Board t3;
    t3.setMovesFromStart("e2e4 h7h6 d2d4 g7g6 b1c3 f7f6 d1g4 e7e6 g4g6");
    t1.selfTest();
    t2.selfTest();
    t3.selfTest();
    Board t4;
    t4.loadFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    t4.selfTest();
}
