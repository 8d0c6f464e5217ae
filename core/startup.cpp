/*
 * Runs the table initialisers in turn; initZobristKeys() reseeds before drawing its keys.
 */
#include "core/startup.h"

#include "core/bitboard_tables.h"
#include "core/random.h"
#include "core/sliding_attacks.h"
#include "core/zobrist.h"

void initFoundationTables() {
    initSlidingAttacks();
    seedRandom();
    initCloseness();
    initZobristKeys();
}
