// The position the next "go" searches, as "position" lines set it. The requests of a search share
// one copy of it, so that a later line cannot change a search that has been asked for. Only the
// command loop uses it.
#pragma once

#include <memory>
#include <string>

#include "board/board.h"
#include "uci/uci_option.h"

class GamePosition {
public:
    // A position the search cannot work on is refused with an info line; the board then stays as
    // it was and the next "go" answers "bestmove (none)" at once. The moves are played as long as
    // they are legal; an info line names the first one that is not.
    void setFen(const std::string& fen, const std::string& moves);
    void playMovesFromStart(const std::string& moves);
    void setStartPosition();

    // How the positions set from now on read castling rights and write castling moves
    // ("setoption name UCI_Chess960"); see Board::loadFen.
    void setChess960(bool on) { chess960 = on; }

    // The legal move of the position that the text stands for; false when there is none (also
    // when the position was refused).
    bool findLegalMove(const std::string& text, Move& move);

    bool refused() const { return positionRefused; }
    // Writes the line that refuses the position.
    static void sayRefused();
    const Board& board() const { return current; }
    // The copy that the requests share, made by the first call after the position changed.
    std::shared_ptr<const Board> shared();

private:
    void playGuiMoves(Board& candidate, const std::string& moves);
    void accept(const Board& candidate);

    Board current;
    std::shared_ptr<const Board> sharedCopy;
    bool positionRefused = false;
    bool chess960 = CHESS960_DEFAULT;
};
