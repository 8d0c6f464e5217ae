#include "uci/game_position.h"

#include <sstream>

#include "core/output.h"

void GamePosition::accept(const Board& candidate) {
    current = candidate;
    sharedCopy.reset();
    positionRefused = false;
}

void GamePosition::sayRefused() {
    writeLine("info string invalid position refused");
}

// A GUI that sends an illegal move has lost track of the game; saying where helps its user.
void GamePosition::playGuiMoves(Board& candidate, const std::string& moves) {
    const int played = candidate.playLegalMoves(moves);
    std::istringstream words(moves);
    std::string word;
    for (int i = 0; i <= played; ++i) {
        if (!(words >> word)) return;  // every move was played
    }
    writeLine("info string illegal move " + word + " ignored with the rest");
}

void GamePosition::setFen(const std::string& fen, const std::string& moves) {
    Board candidate;
    // A classical FEN with a castling right the board cannot have keeps its other rights, as
    // GUIs have long relied on; in Chess960 the rights are the game itself, so a wrong one refuses
    // the position.
    const bool castlingRead = candidate.loadFen(fen, chess960);
    if (!candidate.isPlayable() || (chess960 && !castlingRead)) {
        positionRefused = true;
        sayRefused();
        return;
    }
    playGuiMoves(candidate, moves);
    accept(candidate);
}

void GamePosition::playMovesFromStart(const std::string& moves) {
    Board candidate;
    candidate.setStartPosition(chess960);
    playGuiMoves(candidate, moves);
    accept(candidate);
}

void GamePosition::setStartPosition() {
    current.setStartPosition(chess960);
    sharedCopy.reset();
    positionRefused = false;
}

bool GamePosition::findLegalMove(const std::string& text, Move& move) {
    return !positionRefused && current.findLegalMove(text, move);
}

std::shared_ptr<const Board> GamePosition::shared() {
    if (!sharedCopy) sharedCopy = std::make_shared<const Board>(current);
    return sharedCopy;
}
