#!/usr/bin/python3
"""Fits the win/draw/loss model behind UCI_ShowWDL to games Galvorin played, and checks it on games
kept out of the fit.

usage: fit_wdl.py PGN... [--holdout-every N] [--slow-tc TC] [--slow-holdout-every N]

Each PGN is one fastchess match: Galvorin against itself or against one opponent at one setting
(another engine, or one engine at another strength, is another file). Every move carries the
mover's score, "{+0.50/9 0.036s}", from the side to move's point of view. Only Galvorin's moves
count (the EngineWhiteName/EngineBlackName tags name the engines), mate scores excepted: the
engine reports those as certain. Games that ended on the clock or by a fault are left out, their
result not being the board's. Each move gives one sample: the score in centipawns, the material on
the board before the move (pawn 1, knight and bishop 3, rook 5, queen 9, both sides), the move
number, and the game's result for the mover.

The model is the usual one: win = logistic((s - a) / b), loss = logistic((-s - a) / b), draw the
rest, with a and b polynomials in x, the material (or the move number) held to a range and scaled
to 0 ... 1. That form gives a level score an expected result of one half, which only holds against
an opponent of equal strength; so each match against another engine gets an offset of its own,
added to the score (the opponent's strength in centipawns), and a factor on b (an opponent that
errs at random, as a weakened engine does, ties the result less closely to the score), fitted with
a and b, while self-play has neither. The engine ships a and b: the chances against an opponent of
equal strength that plays as Galvorin does.

Of the self-play games at the slower pace (--slow-tc), one in --slow-holdout-every (two) by a hash
of its moves is held out, to check the engine's model there, and the others are fitted: a model
fitted to the faster games alone calls the slower games' clear scores less clear than they are,
since a deeper search errs less. Of the other games one in --holdout-every (four) is held out, and
of the rest a fifth chooses the feature and the degree by log-loss; the chosen model is then
refitted on all that are not held out. The script prints the constants for search/wdl_model.cpp and the
calibration tables of the model as the engine ships it (no offset, no spread factor: the engine
cannot know its opponent): held-out positions bucketed by predicted expected score (W + D/2) in
steps of 10 %, with the observed score of each bucket and its standard error over games (the
positions of one game share its result, so a bucket of a few hundred games is that uncertain),
for the held-out self-play games at the fast pace, at the slower pace and together, the ones the
criterion is checked on, and for the record for the held-out games against other engines.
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
BOOTSTRAP_SAMPLES, BOOTSTRAP_SEED = 200, 1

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


def load(paths, holdout_every, slow_tc, slow_holdout_every):
    """One row per sample: score, material, move number, result, match (the file's index), whether
    the match is self-play, whether the game is at slow_tc, the split (FIT, CHOOSE or HELD) and the
    game's index."""
    rows, games = [], np.zeros(3, dtype=int)
    for match, path in enumerate(paths):
        for _, tags, movetext in read_games([path]):
            try:
                samples = game_samples(tags, movetext)
            except (ValueError, KeyError, StopIteration) as error:
                print(f"skipped a game of {path}: {error}", file=sys.stderr)
                continue
            if not samples:
                continue
            self_play = all(tags.get(f"Engine{side}Name", "").startswith(ENGINE)
                            for side in ("White", "Black"))
            digest = int(hashlib.sha1((tags.get("FEN", "") + movetext).encode()).hexdigest(), 16)
            slow = tags.get("TimeControl") == slow_tc
            every = slow_holdout_every if slow and self_play else holdout_every
            if digest % every == 0:
                split = HELD
            else:
                split = CHOOSE if (digest // holdout_every) % 5 == 0 else FIT
            rows.extend(sample + (match, self_play, slow, split, games.sum()) for sample in samples)
            games[split] += 1
    return np.array(rows, dtype=float).reshape(-1, 9), games


FIT, CHOOSE, HELD = 0, 1, 2
SCORE_COLUMN, MATERIAL_COLUMN, MOVE_COLUMN, RESULT_COLUMN = 0, 1, 2, 3
MATCH_COLUMN, SELF_PLAY_COLUMN, SLOW_COLUMN, SPLIT_COLUMN, GAME_COLUMN = 4, 5, 6, 7, 8
UNIT = 100.0  # the fitted numbers are in pawns, which keeps them of one size for the optimiser


def scaled(data, feature):
    low, high = FEATURES[feature]
    column = data[:, MATERIAL_COLUMN if feature == "material" else MOVE_COLUMN]
    return (np.clip(column, low, high) - low) / (high - low)


class Model:
    """a and b as polynomials of one degree in the scaled feature, and for each match against
    another engine an offset added to the score (how much stronger or weaker that opponent is, in
    centipawns) and a factor on b, the spread (an opponent that errs at random, as a weakened
    engine does, ties the result less closely to the score). Self-play matches have neither, so
    the model without them, which the engine ships, gives the chances against an equal opponent
    that plays as Galvorin does."""

    def __init__(self, feature, degree, matches):
        self.feature, self.degree, self.matches = feature, degree, matches
        self.params = np.zeros(2 * (degree + 1) + 2 * matches)
        self.params[degree] = 1.5  # a = 150 cp
        self.params[2 * degree + 1] = 0.8  # b = 80 cp

    def coefficients(self, params=None):
        params = self.params if params is None else params
        d, m = self.degree + 1, self.matches
        return params[:d], params[d:2 * d], params[2 * d:2 * d + m], params[2 * d + m:]

    def terms(self, params, data):
        powers = np.vander(scaled(data, self.feature), self.degree + 1)
        a_coef, b_coef, offsets, log_spreads = self.coefficients(params)
        a, b = powers @ a_coef * UNIT, powers @ b_coef * UNIT
        match = data[:, MATCH_COLUMN].astype(int)
        other = data[:, SELF_PLAY_COLUMN] == 0
        score = data[:, SCORE_COLUMN] + np.where(other, offsets[match] * UNIT, 0.0)
        spread = b * np.exp(np.where(other, log_spreads[match], 0.0))
        return powers, a, b, (score - a) / spread, (-score - a) / spread, spread

    def chances(self, data, equal_opponent=False):
        if equal_opponent:
            data = data.copy()
            data[:, SELF_PLAY_COLUMN] = 1
        _, a, b, u, v, _ = self.terms(self.params, data)
        return expit(u), expit(v), a, b

    def loss_and_gradient(self, params, data):
        powers, a, b, u, v, spread = self.terms(params, data)
        win, loss = expit(u), expit(v)
        draw = np.clip(1.0 - win - loss, 1e-12, 1.0)
        result = data[:, RESULT_COLUMN]
        won, lost, drawn = result == 1.0, result == 0.0, result == 0.5
        likelihood = np.where(won, win, np.where(lost, loss, draw))
        value = -np.mean(np.log(np.clip(likelihood, 1e-12, 1.0)))
        # Derivatives of each sample's log-likelihood by u and by v.
        by_u = won * (1 - win) - drawn * win * (1 - win) / draw
        by_v = lost * (1 - loss) - drawn * loss * (1 - loss) / draw
        by_a = -(by_u + by_v) / spread * UNIT
        by_b = -(by_u * u + by_v * v) / b * UNIT
        other = data[:, SELF_PLAY_COLUMN] == 0
        match = data[:, MATCH_COLUMN].astype(int)
        by_offset = np.bincount(match, weights=(by_u - by_v) / spread * UNIT * other,
                                minlength=self.matches)
        by_log_spread = np.bincount(match, weights=-(by_u * u + by_v * v) * other,
                                    minlength=self.matches)
        gradient = np.concatenate([powers.T @ by_a, powers.T @ by_b, by_offset, by_log_spread])
        return value, -gradient / len(data)

    def fit(self, data):
        bounds = ([(None, None)] * (2 * (self.degree + 1)) + [(-20.0, 20.0)] * self.matches +
                  [(-3.0, 3.0)] * self.matches)
        result = minimize(self.loss_and_gradient, self.params, args=(data,), jac=True,
                          method="L-BFGS-B", bounds=bounds, options={"maxiter": 5000})
        self.params = result.x
        return self

    def log_loss(self, data):
        return self.loss_and_gradient(self.params, data)[0]


def calibration(model, data):
    """(bucket, positions, mean predicted, observed, standard error of observed - predicted) per
    bucket, the chances being the engine's (no offset, no spread factor). The standard error comes
    from resampling the games, BOOTSTRAP_SAMPLES times: a game's positions share its result."""
    win, loss, _, _ = model.chances(data, equal_opponent=True)
    expected = win + (1.0 - win - loss) / 2
    error = data[:, RESULT_COLUMN] - expected
    buckets = np.minimum((expected * 10).astype(int), 9)
    _, game = np.unique(data[:, GAME_COLUMN], return_inverse=True)
    weights = np.random.default_rng(BOOTSTRAP_SEED).multinomial(
        game.max() + 1, np.full(game.max() + 1, 1.0 / (game.max() + 1)), BOOTSTRAP_SAMPLES)[:, game]
    table = []
    for bucket in range(10):
        chosen = buckets == bucket
        if chosen.any():
            counts = weights[:, chosen].sum(axis=1)
            resampled = weights[:, chosen] @ error[chosen] / np.maximum(counts, 1)
            table.append((bucket, int(chosen.sum()), expected[chosen].mean(),
                          expected[chosen].mean() + error[chosen].mean(), resampled.std()))
    return table


def print_table(title, table):
    print(f"\n{title}\n")
    print("| predicted W + D/2 | positions | mean predicted | observed | difference | "
          "standard error |")
    print("|---|---:|---:|---:|---:|---:|")
    failures = 0
    for bucket, count, predicted, observed, standard_error in table:
        difference = observed - predicted
        checked = count >= CALIBRATION_MIN_POSITIONS
        failures += checked and abs(difference) > CALIBRATION_TOLERANCE
        note = "" if checked else " (fewer than 200)"
        print(f"| {bucket * 10}-{bucket * 10 + 10} % | {count} | {predicted * 100:.1f} % | "
              f"{observed * 100:.1f} % | {difference * 100:+.1f}{note} | "
              f"{standard_error * 100:.1f} |")
    print(f"\nbuckets of at least {CALIBRATION_MIN_POSITIONS} positions off by more than "
          f"{CALIBRATION_TOLERANCE * 100:.0f} points: {failures}")
    return failures


def print_constants(model, paths, positions, games):
    low, high = FEATURES[model.feature]
    a_coef, b_coef, offsets, log_spreads = model.coefficients()
    print(f"\nchosen: {model.feature} held to [{low}, {high}], degree {model.degree}; "
          f"fitted on {games} games, {positions} positions")
    print("a, b in pawns = polynomial of x = (feature - low) / (high - low), x held to 0 ... 1;")
    print("coefficients from the highest power of x down to the constant:")
    print("a:", ", ".join(f"{value:.6f}" for value in a_coef))
    print("b:", ", ".join(f"{value:.6f}" for value in b_coef))
    print("matches against other engines: offset (cp added to Galvorin's score), factor on b")
    for path, offset, log_spread in zip(paths, offsets, log_spreads):
        if offset or log_spread:
            print(f"  {offset * UNIT:+7.1f}  {np.exp(log_spread):5.2f}  {path}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pgns", nargs="+", help="one file per match (one opponent, one pace)")
    parser.add_argument("--holdout-every", type=int, default=4,
                        help="hold out one fast game in N (by hash) for the calibration (default 4)")
    parser.add_argument("--slow-tc", default="10+0.1",
                        help="the slower pace, whose held-out self-play games get tables of "
                             "their own")
    parser.add_argument("--slow-holdout-every", type=int, default=2,
                        help="hold out one self-play game in N at the slower pace (default 2)")
    args = parser.parse_args()
    data, games = load(args.pgns, args.holdout_every, args.slow_tc, args.slow_holdout_every)
    split = data[:, SPLIT_COLUMN]
    for name, index in (("fit", FIT), ("choose", CHOOSE), ("held out", HELD)):
        print(f"{name}: {games[index]} games, {int((split == index).sum())} positions")

    print("\nfeature, degree: log-loss on the choosing games")
    losses = {}
    for feature in FEATURES:
        for degree in DEGREES:
            model = Model(feature, degree, len(args.pgns)).fit(data[split == FIT])
            losses[(feature, degree)] = model.log_loss(data[split == CHOOSE])
            print(f"{feature:9} {degree}: {losses[(feature, degree)]:.5f}")
    feature, degree = min(losses, key=losses.get)

    training = data[split != HELD]
    model = Model(feature, degree, len(args.pgns)).fit(training)
    _, _, a, b = model.chances(np.column_stack([np.zeros(101), np.linspace(0, 100, 101),
                                                np.linspace(0, 100, 101), np.zeros((101, 6))]),
                               equal_opponent=True)
    if np.any(a <= 0) or np.any(b <= 0):
        print("the fitted a or b is not positive over the whole range", file=sys.stderr)
        return 1
    print_constants(model, args.pgns, len(training), games[FIT] + games[CHOOSE])

    held = data[split == HELD]
    self_play = held[:, SELF_PLAY_COLUMN] == 1
    slow = held[:, SLOW_COLUMN] == 1
    failures = 0
    for title, chosen in ((f"at {args.slow_tc}", self_play & slow),
                          ("at the faster paces", self_play & ~slow), ("together", self_play)):
        games_held = len(np.unique(held[chosen, GAME_COLUMN]))
        failures += print_table(f"held-out self-play games {title}: {games_held} games, "
                                f"{int(chosen.sum())} positions", calibration(model, held[chosen]))
    print_table(f"for the record, held-out games against other engines, whose strength the model "
                f"does not know: {len(np.unique(held[~self_play, GAME_COLUMN]))} games, "
                f"{int((~self_play).sum())} positions", calibration(model, held[~self_play]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
