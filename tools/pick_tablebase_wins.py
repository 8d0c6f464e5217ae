#!/usr/bin/env python3
"""Picks won endgame positions with the Syzygy tables, for the conversion match.

usage: pick_tablebase_wins.py TABLES_FOLDER [SEED] > wins.epd

For each material of MATERIALS it places the pieces at random (a fixed seed makes the set
reproducible), asks the tables through the fathom command of Debian's fathom package, and keeps a
position only when the side to move wins and needs at least the given number of plies to its next
capture or pawn move (its distance to zero): the hard wins, not the ones a search finds by itself.
Half of the positions are given to Black by mirroring the board. Prints one line a position as the
match runner reads them (a whole FEN, as in ../shared/match/endgames-6to10.epd), and the material
and verdict of each on standard error.
"""
import random
import subprocess
import sys

FATHOM = "/usr/games/fathom"

# Material (the winning side first), positions wanted, least distance to zero in plies.
MATERIALS = [
    ("KBNvK", 10, 40),
    ("KQvKR", 10, 30),
    ("KBBvK", 8, 25),
    ("KRPvKR", 10, 10),
    ("KRBvKR", 8, 30),
    ("KRNvKR", 4, 20),
    ("KQRvKR", 4, 10),
]
# Placements tried per material before the picker gives up on it.
MAX_TRIES = 200000


def random_board(rng, material):
    """A placement as 64 cells (None or a FEN letter): pawns off the first and last ranks."""
    white, black = material.split("v")
    letters = list(white) + [p.lower() for p in black]
    while True:
        squares = rng.sample(range(64), len(letters))
        if all(not (p in "Pp" and s // 8 in (0, 7)) for p, s in zip(letters, squares)):
            board = [None] * 64
            for p, s in zip(letters, squares):
                board[s] = p
            return board


def mirrored(board):
    """The board with the colours exchanged and the ranks reflected."""
    out = [None] * 64
    for s, p in enumerate(board):
        if p:
            out[(7 - s // 8) * 8 + s % 8] = p.swapcase()
    return out


def placement(board):
    rows = []
    for rank in range(7, -1, -1):
        row, empty = "", 0
        for file in range(8):
            p = board[rank * 8 + file]
            if p:
                row += (str(empty) if empty else "") + p
                empty = 0
            else:
                empty += 1
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows)


def verdict(tables, fen):
    """(WDL, DTZ) as the tables give them for the side to move, or None for a position they
    refuse (an illegal one)."""
    out = subprocess.run([FATHOM, "--path=" + tables, fen], capture_output=True, text=True).stdout
    wdl = dtz = None
    for line in out.splitlines():
        if line.startswith('[WDL "'):
            wdl = line.split('"')[1]
        elif line.startswith('[DTZ "'):
            dtz = int(line.split('"')[1])
    return None if wdl is None or dtz is None else (wdl, dtz)


def main():
    tables = sys.argv[1]
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    count = 0
    for material, wanted, least_dtz in MATERIALS:
        found = 0
        for _ in range(MAX_TRIES):
            if found == wanted:
                break
            board = random_board(rng, material)
            side = "w"
            if count % 2 == 1:
                board, side = mirrored(board), "b"
            fen = placement(board) + " " + side + " - - 0 1"
            answer = verdict(tables, fen)
            if answer and answer[0] == "Win" and answer[1] >= least_dtz:
                print(fen, flush=True)
                print("%s  %s win, dtz %d" % (fen, material, answer[1]), file=sys.stderr)
                found += 1
                count += 1
        if found < wanted:
            print("only %d of %d %s positions found" % (found, wanted, material), file=sys.stderr)


if __name__ == "__main__":
    main()
