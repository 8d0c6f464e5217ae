#!/usr/bin/env python3
"""Soak of the engine's endgame tables: random sessions of SyzygyPath changes and searches that
probe, at several thread counts, until a time budget is spent.

    python3 tools/tablebase_soak.py ENGINE TABLES [--minutes M] [--threads 1,4,8] [--seed S]
                                    [--failures FOLDER]

ENGINE is the program (best a sanitizer build), TABLES the folder of Syzygy tables (../shared/syzygy
from the project's root). Each session starts the engine, sends a few hundred lines drawn at
random, as a GUI or a tournament manager might send them (paths good, missing, odd, with empty
folders at the ends, spelt anew, damaged copies; searches of endgames that reach the tables; the
other Syzygy options, Threads, MultiPV, UCI_ShowWDL, stop, isready, perft, ucinewgame), and ends
with quit. A session fails when the engine ends by a signal or with a status other than 0, writes
anything on standard error, hangs, or answers a number of go lines other than one bestmove each.
The input of every failed session is kept in FOLDER (default: a temporary folder) for replaying
with `ENGINE < FILE`. The damaged copies are made afresh for each session: cut short, emptied,
bytes of the header or of the data overwritten, one table under another's name.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

# Endings of 3 to 6 pieces, so that the searches reach the tables at once or soon.
FENS = [
    "8/8/1kR5/5p2/8/7r/8/5K2 b - - 4 11",
    "2K3k1/8/8/8/8/3n2p1/8/8 w - - 0 27",
    "8/8/8/8/8/k7/8/K1N1B3 w - - 0 1",
    "8/8/8/8/8/2k5/8/KR6 w - - 0 1",
    "8/8/8/8/3k4/8/3r4/K2Q4 w - - 0 1",
    "8/8/8/8/5pP1/2K5/k7/8 b - g3 0 1",
    "8/3k4/8/2RP4/8/8/3r4/4K3 w - - 0 1",
    "8/8/4k3/8/2R5/3B4/1r6/4K3 b - - 0 1",
    "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
    "8/2k5/8/8/3QK3/8/3r4/8 w - - 10 40",
    "8/8/8/2k5/8/2RR4/8/2K1r3 b - - 0 1",
    "6k1/8/8/8/8/8/4PP2/6K1 w - - 0 1",
]
DAMAGES = ["cut", "empty", "header", "data", "renamed", "sound"]
SMALL_TABLES = ["KQvK", "KRvK", "KBNvK", "KQvKR", "KRvKB", "KPvK", "KRPvKR", "KRvKP", "KBvKP"]


def damaged_copy(tables, folder, rng):
    """A folder of copies of some small tables, each damaged in one way or left sound."""
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.unlink(os.path.join(folder, name))
    for base in rng.sample(SMALL_TABLES, 5):
        for suffix in (".rtbw", ".rtbz"):
            source = os.path.join(tables, base + suffix)
            if not os.path.exists(source):
                continue
            data = bytearray(open(source, "rb").read())
            damage = rng.choice(DAMAGES)
            target = base + suffix
            if damage == "cut":
                data = data[: rng.choice([len(data) - 64, len(data) // 2 + 7, 100])]
            elif damage == "empty":
                data = bytearray()
            elif damage in ("header", "data"):
                start, end = (0, min(len(data), 512)) if damage == "header" else (0, len(data))
                for _ in range(rng.randint(1, 40)):
                    data[rng.randrange(start, max(start + 1, end))] = rng.randrange(256)
            elif damage == "renamed":
                target = rng.choice(SMALL_TABLES) + suffix
            with open(os.path.join(folder, target), "wb") as out:
                out.write(bytes(data))


def path_value(tables, damaged, rng):
    return rng.choice([
        tables, tables, tables + "/.", tables + ":", ":" + tables + ":", "::" + tables,
        damaged, damaged + ":" + tables, tables + ":" + damaged, "/no/such/folder",
        "/no/such/folder:" + tables, "<empty>", "", tables + "/KQvK.rtbw",
    ])


def session_lines(tables, damaged, threads, rng):
    lines = ["uci", "setoption name Hash value 16", f"setoption name Threads value {threads}"]
    for _ in range(rng.randint(20, 120)):
        roll = rng.random()
        if roll < 0.25:
            lines.append("setoption name SyzygyPath value " + path_value(tables, damaged, rng))
        elif roll < 0.55:
            lines.append("position fen " + rng.choice(FENS))
            lines.append(rng.choice(["go nodes %d" % rng.randint(100, 30000),
                                     "go depth %d" % rng.randint(1, 9),
                                     "go movetime %d" % rng.randint(5, 150),
                                     "go infinite"]))
            if lines[-1] == "go infinite" or rng.random() < 0.3:
                lines.append("stop")
        elif roll < 0.65:
            lines.append(rng.choice(["isready", "ucinewgame", "perft 2", "stop"]))
        elif roll < 0.8:
            lines.append(rng.choice([
                "setoption name MultiPV value %d" % rng.randint(1, 3),
                "setoption name UCI_ShowWDL value %s" % rng.choice(["true", "false"]),
                "setoption name Syzygy50MoveRule value %s" % rng.choice(["true", "false"]),
                "setoption name SyzygyProbeLimit value %d" % rng.randint(0, 7),
                "setoption name SyzygyProbeDepth value %d" % rng.randint(1, 10),
                "setoption name SyzygyProbeDepth value -5",
                "setoption name SyzygyProbeLimit value 99",
            ]))
        else:
            lines.append("setoption name Threads value %d" % threads)
    lines.append("quit")
    return lines


def drain(stream, into):
    for line in stream:
        into.append(line)


def run_session(engine, lines, wait_seconds):
    """A failure's description, or None: the input goes a line at a time, with short pauses, while
    threads collect the output."""
    process = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    out, err = [], []
    readers = [threading.Thread(target=drain, args=(process.stdout, out)),
               threading.Thread(target=drain, args=(process.stderr, err))]
    for reader in readers:
        reader.start()
    rng = random.Random(len(lines))
    try:
        for line in lines:
            process.stdin.write(line + "\n")
            process.stdin.flush()
            if rng.random() < 0.2:
                time.sleep(rng.random() * 0.05)
        process.stdin.close()
    except (BrokenPipeError, OSError):
        pass
    try:
        process.wait(timeout=wait_seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return "hang"
    finally:
        for reader in readers:
            reader.join()
    if process.returncode != 0:
        return "exit status %d: %s" % (process.returncode, [l.strip() for l in err[:3]])
    if err:
        return "standard error: %s" % [l.strip() for l in err[:3]]
    gos = sum(1 for line in lines if line.startswith("go "))
    answers = sum(1 for line in out if line.startswith("bestmove"))
    if answers != gos:
        return "%d bestmoves for %d go lines" % (answers, gos)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("engine")
    parser.add_argument("tables")
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--threads", default="1,4,8")
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--failures", default=None)
    args = parser.parse_args()
    thread_counts = [int(count) for count in args.threads.split(",")]
    failures = args.failures or tempfile.mkdtemp(prefix="tablebase-soak-failures-")
    os.makedirs(failures, exist_ok=True)
    work = tempfile.mkdtemp(prefix="tablebase-soak-")
    damaged = os.path.join(work, "damaged")
    rng = random.Random(args.seed)
    deadline = time.time() + 60 * args.minutes
    sessions = failed = lines_sent = 0
    try:
        while time.time() < deadline:
            threads = thread_counts[sessions % len(thread_counts)]
            damaged_copy(args.tables, damaged, rng)
            lines = session_lines(args.tables, damaged, threads, rng)
            failure = run_session(args.engine, lines, wait_seconds=300)
            sessions += 1
            lines_sent += len(lines)
            if failure:
                failed += 1
                kept = os.path.join(failures, "session-%d.txt" % sessions)
                shutil.copytree(damaged, kept + ".damaged", dirs_exist_ok=True)
                with open(kept, "w") as out:
                    out.write("\n".join(lines).replace(damaged, kept + ".damaged") + "\n")
                print("session %d (Threads %d) failed: %s; input in %s" %
                      (sessions, threads, failure, kept), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d sessions, %d lines, %d failed (seed %d, threads %s, %s)" %
          (sessions, lines_sent, failed, args.seed, args.threads, args.engine), flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
