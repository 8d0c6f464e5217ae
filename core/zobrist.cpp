#include "core/zobrist.h"

#include "core/random.h"

Key zobristPiece[PIECE_CODES][64];
Key zobristSide[3];
Key zobristEnPassant[8];
Key zobristCastling[16];

// The draw order fixes every key, and with them every hash key of the program; it must not change.
// The generator is seeded here again so that filling the tables twice gives the same keys.
void initZobristKeys() {
    seedRandom();
    for (auto& pieceKeys : zobristPiece)
        for (Key& k : pieceKeys) k = random64();
    zobristSide[WHITE] = random64();
    zobristSide[BLACK] = random64();
    zobristSide[NO_COLOR] = 0;
    for (Key& k : zobristEnPassant) k = random64();
    for (Key& k : zobristCastling) k = random64();
}
