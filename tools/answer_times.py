#!/usr/bin/env python3
"""How long an engine takes to answer clock searches with little time left, against the wall-clock
cap it is allowed: the time from writing "go" to reading "bestmove", minus the cap (the remaining
time less max(50 ms, 1/20 of it)). Negative figures are answers in time.

usage: answer_times.py ENGINE [--threads N ...] [--searches K] [--cores LIST] [--busy]
  --threads N   thread counts to measure, interleaved search by search (default 1)
  --searches K  clock searches per thread count (default 200)
  --cores LIST  processors to run the engines on, as taskset takes them (default: any)
  --busy        keep every core of LIST busy with a spinning process meanwhile
  --left MS     the range of remaining times, e.g. 100-200 (default)
  --inc MS      the increment (default 50, as at 5+0.05, so that budgets reach the cap)
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import time

POSITIONS = [
    "startpos",
    "startpos moves e2e4 e7e5 g1f3 b8c6",
    "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "fen 2r4k/p4ppp/4p3/3pPN2/n5PP/P7/1P3P2/2R3K1 b - - 2 26",
    "fen r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 8",
]


def cap_ms(remaining):
    margin = max(50, remaining // 20)
    return 1 if remaining <= margin else remaining - margin


class Engine:
    def __init__(self, path, threads, cores):
        command = [path] if not cores else ["taskset", "-c", cores, path]
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1)
        self.send(f"setoption name Threads value {threads}")
        self.send("isready")
        self.wait_for("readyok")

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait_for(self, prefix):
        for line in self.process.stdout:
            if line.startswith(prefix):
                return line
        raise RuntimeError("engine ended")

    def answer_ms(self, position, remaining, increment):
        self.send("position " + position)
        self.send("isready")
        self.wait_for("readyok")
        start = time.monotonic()
        self.send(f"go wtime {remaining} btime {remaining} winc {increment} binc {increment}")
        self.wait_for("bestmove")
        return (time.monotonic() - start) * 1000.0

    def close(self):
        self.send("quit")
        self.process.wait(timeout=30)


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("engine")
    parser.add_argument("--threads", type=int, nargs="+", default=[1])
    parser.add_argument("--searches", type=int, default=200)
    parser.add_argument("--cores", default="")
    parser.add_argument("--busy", action="store_true")
    parser.add_argument("--left", default="100-200")
    parser.add_argument("--inc", type=int, default=50)
    args = parser.parse_args()
    low, high = (int(x) for x in args.left.split("-"))

    spinners = []
    if args.busy:
        cores = args.cores or f"0-{os.cpu_count() - 1}"
        for core in subprocess.check_output(["bash", "-c", f"echo {{{cores.replace('-', '..')}}}"],
                                            text=True).split():
            spinners.append(subprocess.Popen(["taskset", "-c", core, sys.executable, "-c",
                                              "while True: pass"]))
    engines = {n: Engine(args.engine, n, args.cores) for n in args.threads}
    over = {n: [] for n in args.threads}
    taken = {n: [] for n in args.threads}
    random.seed(1)
    try:
        for i in range(args.searches):
            position = POSITIONS[i % len(POSITIONS)]
            remaining = random.randint(low, high)
            for n in args.threads:
                answer = engines[n].answer_ms(position, remaining, args.inc)
                taken[n].append(answer)
                over[n].append(answer - cap_ms(remaining))
    finally:
        for engine in engines.values():
            engine.close()
        for spinner in spinners:
            spinner.kill()
    print(f"answer time minus wall-clock cap, ms ({args.searches} searches each, "
          f"{low}-{high} ms left, increment {args.inc} ms, cores {args.cores or 'any'}, busy {args.busy})")
    for n in args.threads:
        values = over[n]
        print(f"Threads {n}: median {statistics.median(values):7.1f}  p90 "
              f"{percentile(values, 0.9):7.1f}  p99 {percentile(values, 0.99):7.1f}  max "
              f"{max(values):7.1f}  over the cap {sum(v > 0 for v in values)}  (answer time: median "
              f"{statistics.median(taken[n]):.1f}, p90 {percentile(taken[n], 0.9):.1f})")


if __name__ == "__main__":
    main()
