// Zobrist keys: one random 64-bit key per position feature, drawn once at start-up.
#pragma once

#include "core/types.h"

extern Key zobristPiece[PIECE_CODES][64];
extern Key zobristSide[3];
extern Key zobristEnPassant[8];
extern Key zobristCastling[16];

void initZobristKeys();
