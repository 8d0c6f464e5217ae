#!/usr/bin/python3
"""Fits the win/draw/loss model behind UCI_ShowWDL to games Galvorin played, and checks it on games
kept out of the fit.

usage: fit_wdl.py PGN... [--holdout-every N] [--slow-tc TC]

The PGNs are fastchess's: every move carries the mover's score, "{+0.50/9 0.036s}", from the side to
move's point of view. Only Galvorin's moves count (the EngineWhiteName/EngineBlackName tags name the
engines), mate scores excepted: the engine reports those as certain. Each such move gives one
sample (games that ended on the clock or by a fault are left out, their result not being the
board's): the score in centipawns, the material on the board before the move (pawn 1, knight and
bishop 3, rook 5, queen 9, both sides) or the move number, and the game's result for the mover.

The model is the usual one: win = logistic((s - a) / b), loss = logistic((-s - a) / b), draw the
rest, with a and b polynomials in x, the material (or move number) clamped to a range and scaled to
0..1. Games are split by a hash of their moves: every N-th game (by hash) is held out for the final
calibration table; of the rest, a fifth chooses the feature and polynomial degree by log-loss, and the
chosen model is then refitted on all non-held-out games. The script prints the constants for
search/wdl_model.cpp and the calibration table: held-out positions bucketed by predicted expected
score (W + D/2) in steps of 10 %, with the observed score of each bucket.
"""
import argparse
import hashlib
import re
import sys

import numpy as np
from scipy.optimize import minimize
from scipy.special import expit

ENGINE = "Galvorin"
PIECE_VALUES = {"P": 1, "N": 3, "B": 3, "R": 5, "Q": 9, "K": 0}
# The features and the ranges they are clamped to: below 8 points of material or past move 100 the
# positions are too few to shape a polynomial, so the model holds its value from the edge onwards.
FEATURES = {"material": (8, 78), "move": (1, 100)}
DEGREES = (0, 1, 2, 3)
CALIBRATION_TOLERANCE = 0.03
CALIBRATION_MIN_POSITIONS = 200

KNIGHT_STEPS = [(1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)]
KING_STEPS = [(1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)]
ROOK_RAYS = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP_RAYS = [(1, 1), (1, -1), (-1, 1), (-1, -1)]
SAN_PATTERN = re.compile(r"^([NBRQK])?([a-h])?([1-8])?(x)?([a-h][1-8])(=?[NBRQ])?$")


class Board:
    """Just enough of a chess board to replay standard-chess SAN and count material."""

    def __init__(self, fen):
        fields = fen.split()
        self.squares = {}
        for rank_index, row in enumerate(fields[0].split("/")):
            file = 0
            for char in row:
                if char.isdigit():
                    file += int(char)
                else:
                    self.squares[(file, 7 - rank_index)] = char
                    file += 1
        self.white = fields[1] == "w"
        self.fullmove = int(fields[5]) if len(fields) > 5 else 1

    def material(self):
        return sum(PIECE_VALUES[piece.upper()] for piece in self.squares.values())

    def own(self, kind, white):
        return kind if white else kind.lower()

    def attackers(self, kind, target, white):
        """Squares of the given side's pieces of this kind (not pawns) that attack the target."""
        piece = self.own(kind, white)
        found = []
        steps = {"N": KNIGHT_STEPS, "K": KING_STEPS}.get(kind)
        if steps:
            for df, dr in steps:
                origin = (target[0] + df, target[1] + dr)
                if self.squares.get(origin) == piece:
                    found.append(origin)
            return found
        rays = {"R": ROOK_RAYS, "B": BISHOP_RAYS, "Q": ROOK_RAYS + BISHOP_RAYS}[kind]
        for df, dr in rays:
            origin = (target[0] + df, target[1] + dr)
            while 0 <= origin[0] < 8 and 0 <= origin[1] < 8:
                occupant = self.squares.get(origin)
                if occupant:
                    if occupant == piece:
                        found.append(origin)
                    break
                origin = (origin[0] + df, origin[1] + dr)
        return found

    def attacked(self, target, by_white):
        pawn_rank = target[1] - (1 if by_white else -1)
        pawn = self.own("P", by_white)
        if any(self.squares.get((target[0] + df, pawn_rank)) == pawn for df in (-1, 1)):
            return True
        return any(self.attackers(kind, target, by_white) for kind in "NBRQK")

    def king_safe_after(self, origin, target):
        saved = dict(self.squares)
        self.squares[target] = self.squares.pop(origin)
        king = next(sq for sq, p in self.squares.items() if p == self.own("K", self.white))
        safe = not self.attacked(king, not self.white)
        self.squares = saved
        return safe

    def play(self, san):
        san = san.rstrip("+#!?")
        home = 0 if self.white else 7
        if san in ("O-O", "O-O-O"):
            king_to, rook_from, rook_to = (6, 7, 5) if san == "O-O" else (2, 0, 3)
            self.squares[(king_to, home)] = self.squares.pop((4, home))
            self.squares[(rook_to, home)] = self.squares.pop((rook_from, home))
        else:
            match = SAN_PATTERN.match(san)
            if not match:
                raise ValueError(f"unreadable move {san}")
            kind, from_file, from_rank, capture, target, promotion = match.groups()
            target = ("abcdefgh".index(target[0]), int(target[1]) - 1)
            if kind:
                self.move_piece(kind, from_file, from_rank, target)
            else:
                self.move_pawn(from_file, capture, target, promotion)
        self.white = not self.white
        if self.white:
            self.fullmove += 1

    def move_piece(self, kind, from_file, from_rank, target):
        candidates = [
            sq
            for sq in self.attackers(kind, target, self.white)
            if (not from_file or sq[0] == "abcdefgh".index(from_file))
            and (not from_rank or sq[1] == int(from_rank) - 1)
        ]
        if len(candidates) > 1:
            candidates = [sq for sq in candidates if self.king_safe_after(sq, target)]
        if len(candidates) != 1:
            raise ValueError(f"{kind} to {target}: {len(candidates)} candidates")
        self.squares[target] = self.squares.pop(candidates[0])

    def move_pawn(self, from_file, capture, target, promotion):
        step = 1 if self.white else -1
        if capture:
            origin = ("abcdefgh".index(from_file), target[1] - step)
            if target not in self.squares:  # en passant
                del self.squares[(target[0], target[1] - step)]
        else:
            origin = (target[0], target[1] - step)
            if origin not in self.squares:
                origin = (target[0], target[1] - 2 * step)
        pawn = self.squares.pop(origin)
        self.squares[target] = self.own(promotion[-1], self.white) if promotion else pawn


def read_games(paths):
    """Yields (tags, movetext) per game of fastchess PGN files."""
    for path in paths:
        tags, movetext = {}, []
        with open(path, encoding="utf-8") as handle:
            for line in handle:
                if line.startswith("[Event ") and tags:
                    yield path, tags, " ".join(movetext)
                    tags, movetext = {}, []
                tag = re.match(r'^\[(\w+) "(.*)"\]$', line.strip())
                if tag:
                    tags[tag.group(1)] = tag.group(2)
                elif line.strip():
                    movetext.append(line.strip())
        if tags:
            yield path, tags, " ".join(movetext)


TOKEN = re.compile(r"\{[^}]*\}|[^\s{}]+")
SCORE = re.compile(r"^\{([+-]?)(M?)(\d+(?:\.\d+)?)/")
RESULTS = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}
MOVE_NUMBER = re.compile(r"^\d+\.+$")


def game_samples(tags, movetext):
    """(score in cp, material, move number, result for the mover) of each of Galvorin's scored
    moves, mates left out."""
    result = RESULTS.get(tags.get("Result"))
    if result is None or tags.get("Termination", "normal") != "normal":
        return []  # unfinished, or decided by the clock or a fault rather than on the board
    board = Board(tags.get("FEN", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"))
    ours = {True: tags.get("EngineWhiteName", "").startswith(ENGINE),
            False: tags.get("EngineBlackName", "").startswith(ENGINE)}
    samples, pending = [], None
    for token in TOKEN.findall(movetext):
        if token.startswith("{"):
            score = SCORE.match(token)
            if pending and score and not score.group(2):
                sign = -1.0 if score.group(1) == "-" else 1.0
                centipawns = round(sign * float(score.group(3)) * 100)
                samples.append((centipawns,) + pending)
            pending = None
        elif MOVE_NUMBER.match(token) or token in RESULTS or token == "*":
            continue
        else:
            mover_white = board.white
            before = (board.material(), board.fullmove, result if mover_white else 1.0 - result)
            board.play(token)
            pending = before if ours[mover_white] else None
    return samples


def load(paths, holdout_every, slow_tc):
    """Arrays per split: 'fit', 'choose', 'held' (and 'held-slow', the held games at slow_tc)."""
    rows = {"fit": [], "choose": [], "held": [], "held-slow": []}
    games = {key: 0 for key in rows}
    for path, tags, movetext in read_games(paths):
        try:
            samples = game_samples(tags, movetext)
        except (ValueError, KeyError, StopIteration) as error:
            print(f"skipped a game of {path}: {error}", file=sys.stderr)
            continue
        if not samples:
            continue
        digest = int(hashlib.sha1((tags.get("FEN", "") + movetext).encode()).hexdigest(), 16)
        if digest % holdout_every == 0:
            splits = ["held"] + (["held-slow"] if tags.get("TimeControl") == slow_tc else [])
        else:
            splits = ["choose" if (digest // holdout_every) % 5 == 0 else "fit"]
        for split in splits:
            rows[split].extend(samples)
            games[split] += 1
    return {key: np.array(value, dtype=float).reshape(-1, 4) for key, value in rows.items()}, games


def scaled(data, feature):
    low, high = FEATURES[feature]
    column = data[:, 1] if feature == "material" else data[:, 2]
    return (np.clip(column, low, high) - low) / (high - low)


def chances(params, degree, x, score):
    a = np.polyval(params[: degree + 1], x) * 100.0
    b = np.polyval(params[degree + 1 :], x) * 100.0
    win = expit((score - a) / b)
    loss = expit((-score - a) / b)
    return win, loss, a, b


def log_loss(params, degree, x, score, result):
    win, loss, a, b = chances(params, degree, x, score)
    if np.any(a <= 0) or np.any(b <= 0):
        return 1e9  # a draw chance below zero or a score that lowers the win chance
    draw = np.clip(1.0 - win - loss, 1e-12, 1.0)
    likelihood = np.where(result == 1.0, win, np.where(result == 0.0, loss, draw))
    return -np.mean(np.log(np.clip(likelihood, 1e-12, 1.0)))


def fit(data, feature, degree):
    x, score, result = scaled(data, feature), data[:, 0], data[:, 3]
    start = np.zeros(2 * (degree + 1))
    start[degree] = 1.5  # a = 150 cp
    start[-1] = 0.8  # b = 80 cp
    best = minimize(log_loss, start, args=(degree, x, score, result), method="Nelder-Mead",
                    options={"maxiter": 20000, "maxfev": 20000, "xatol": 1e-5, "fatol": 1e-9})
    best = minimize(log_loss, best.x, args=(degree, x, score, result), method="BFGS")
    return best.x


def calibration(params, degree, feature, data):
    x, score, result = scaled(data, feature), data[:, 0], data[:, 3]
    win, loss, _, _ = chances(params, degree, x, score)
    expected = win + (1.0 - win - loss) / 2
    buckets = np.minimum((expected * 10).astype(int), 9)
    table = []
    for bucket in range(10):
        chosen = buckets == bucket
        if chosen.any():
            table.append((bucket, int(chosen.sum()), expected[chosen].mean(), result[chosen].mean()))
    return table


def print_table(title, table):
    print(f"\n{title}\n")
    print("| predicted W + D/2 | positions | mean predicted | observed | difference |")
    print("|---|---:|---:|---:|---:|")
    failures = 0
    for bucket, count, predicted, observed in table:
        difference = observed - predicted
        checked = count >= CALIBRATION_MIN_POSITIONS
        failures += checked and abs(difference) > CALIBRATION_TOLERANCE
        note = "" if checked else " (fewer than 200)"
        print(f"| {bucket * 10}-{bucket * 10 + 10} % | {count} | {predicted * 100:.1f} % | "
              f"{observed * 100:.1f} % | {difference * 100:+.1f}{note} |")
    return failures


def print_constants(params, degree, feature, positions, games):
    low, high = FEATURES[feature]
    print(f"\nchosen: {feature} clamped to [{low}, {high}], degree {degree}; "
          f"fitted on {games} games, {positions} positions")
    print("a (cp) = 100 * poly(x), b (cp) = 100 * poly(x), x = (clamp - low) / (high - low);")
    print("coefficients from the highest power of x down to the constant:")
    print("a:", ", ".join(f"{value:.6f}" for value in params[: degree + 1]))
    print("b:", ", ".join(f"{value:.6f}" for value in params[degree + 1 :]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pgns", nargs="+")
    parser.add_argument("--holdout-every", type=int, default=4,
                        help="hold out one game in N (by hash) for the calibration (default 4)")
    parser.add_argument("--slow-tc", default="10+0.1",
                        help="time control whose held-out games get a table of their own")
    args = parser.parse_args()
    data, games = load(args.pgns, args.holdout_every, args.slow_tc)
    for split in data:
        print(f"{split}: {games[split]} games, {len(data[split])} positions")

    print("\nfeature, degree: log-loss on the choosing games")
    scores = {}
    for feature in FEATURES:
        for degree in DEGREES:
            params = fit(data["fit"], feature, degree)
            choose = data["choose"]
            scores[(feature, degree)] = log_loss(params, degree, scaled(choose, feature),
                                                 choose[:, 0], choose[:, 3])
            print(f"{feature:9} {degree}: {scores[(feature, degree)]:.5f}")
    feature, degree = min(scores, key=scores.get)

    training = np.concatenate([data["fit"], data["choose"]])
    params = fit(training, feature, degree)
    _, _, a, b = chances(params, degree, np.linspace(0.0, 1.0, 101), 0.0)
    if np.any(a <= 0) or np.any(b <= 0):
        print("the fitted a or b is not positive over the whole range", file=sys.stderr)
        return 1
    print_constants(params, degree, feature, len(training), games["fit"] + games["choose"])
    failures = print_table(f"held-out games: {games['held']} games, {len(data['held'])} positions",
                           calibration(params, degree, feature, data["held"]))
    if len(data["held-slow"]):
        print_table(f"of which at {args.slow_tc}: {games['held-slow']} games, "
                    f"{len(data['held-slow'])} positions",
                    calibration(params, degree, feature, data["held-slow"]))
    print(f"\nbuckets of at least {CALIBRATION_MIN_POSITIONS} positions off by more than "
          f"{CALIBRATION_TOLERANCE * 100:.0f} points: {failures}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
