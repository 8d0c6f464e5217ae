// Helpers shared by the evaluation tests: boards from FEN, one evaluator for all tests, and the
// colour-flipped mirror of a FEN.
#pragma once

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "core/score.h"
#include "eval/evaluator.h"

inline constexpr int WIDE_ALPHA = -SCORE_LIMIT;
inline constexpr int WIDE_BETA = SCORE_LIMIT;

inline Board boardFromFen(const std::string& fen) {
    Board board;
    board.loadFen(fen);
    return board;
}

// An evaluator's scores never depend on what it evaluated before, so all tests share one.
inline const Evaluator& sharedEvaluator() {
    static const Evaluator evaluator;
    return evaluator;
}

inline int evaluateWide(const Board& board) {
    return sharedEvaluator().evaluate(board, WIDE_ALPHA, WIDE_BETA);
}

inline std::string swappedCase(std::string text) {
    for (char& c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        c = static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
    }
    return text;
}

// The same position with the board turned upside down and the colours exchanged: White's pieces
// become Black's on the mirrored squares and the other side is to move.
inline std::string mirroredFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side, castling, enPassant, rest;
    in >> placement >> side >> castling >> enPassant;
    std::getline(in, rest);

    std::vector<std::string> ranks;
    std::istringstream rankStream(placement);
    for (std::string rank; std::getline(rankStream, rank, '/');) ranks.push_back(rank);
    std::reverse(ranks.begin(), ranks.end());
    std::string mirroredPlacement;
    for (const std::string& rank : ranks) {
        if (!mirroredPlacement.empty()) mirroredPlacement += '/';
        mirroredPlacement += swappedCase(rank);
    }

    std::string mirroredCastling = castling == "-" ? castling : swappedCase(castling);
    // FEN lists White's rights first, each side king side first.
    const std::string order = "KQkq";
    std::sort(mirroredCastling.begin(), mirroredCastling.end(),
              [&](char a, char b) { return order.find(a) < order.find(b); });

    std::string mirroredEnPassant = enPassant;
    if (enPassant != "-") mirroredEnPassant[1] = enPassant[1] == '3' ? '6' : '3';

    return mirroredPlacement + ' ' + (side == "w" ? "b" : "w") + ' ' + mirroredCastling + ' ' +
           mirroredEnPassant + rest;
}
