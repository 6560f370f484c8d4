#!/usr/bin/env python3
"""Runs the benchmarks of two or more builds in alternation, pinned to one core, and prints
the best realtime factor (and time per 48 kHz frame) of each benchmark for each build.

On a shared machine one run says little; the best of many alternating runs of the same
benchmark, with the builds taking turns, says which build is faster.

Usage: scripts/bench-compare.py [--rounds N] [--core C] [--filter REGEX] LABEL=BENCH_BINARY ...
e.g.   scripts/bench-compare.py --rounds 10 --filter 'BM_Chain/|ProcessBlockSizes' \
           before=build-base/zelth_bench after=build/zelth_bench
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile


def run_once(binary, core, bench_filter, min_time):
    command = ["taskset", "-c", str(core), binary, "--benchmark_filter=" + bench_filter,
               "--benchmark_format=json", "--benchmark_min_time=" + min_time]
    result = subprocess.run(command, check=True, capture_output=True, text=True)
    return json.loads(result.stdout)["benchmarks"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--core", type=int, default=os.cpu_count() - 1)
    parser.add_argument("--filter", default="BM_Chain/|ProcessBlockSizes")
    parser.add_argument("--min-time", default="0.2", help="seconds per benchmark and run (Google Benchmark's own option)")
    parser.add_argument("builds", nargs="+", help="LABEL=BENCH_BINARY")
    args = parser.parse_args()

    builds = [b.split("=", 1) for b in args.builds]
    best = {}   # (benchmark, label) -> (realtime_x, ns per host frame)
    order = []
    # The benchmarks write their settings and log below a scratch folder, never the user's.
    with tempfile.TemporaryDirectory() as home:
        os.environ["XDG_CONFIG_HOME"] = home
        for round_index in range(args.rounds):
            for label, binary in builds:
                for b in run_once(binary, args.core, args.filter, args.min_time):
                    if "realtime_x" not in b:
                        continue
                    name = b["name"]
                    if name not in order:
                        order.append(name)
                    x = float(b["realtime_x"])
                    ns = 1e9 / (x * float(b["rate_hz"]))
                    if (name, label) not in best or x > best[(name, label)][0]:
                        best[(name, label)] = (x, ns)
            print(f"round {round_index + 1} of {args.rounds} done", file=sys.stderr)

    labels = [label for label, _ in builds]
    header = f"{'benchmark':64}" + "".join(f"{label + ' x':>12}{'ns/frame':>10}" for label in labels)
    if len(labels) == 2:
        header += f"{'ratio':>8}"
    print(header)
    for name in order:
        row = f"{name:64}"
        values = [best.get((name, label)) for label in labels]
        for v in values:
            row += f"{v[0]:12.1f}{v[1]:10.1f}" if v else f"{'-':>12}{'-':>10}"
        if len(labels) == 2 and values[0] and values[1]:
            row += f"{values[1][0] / values[0][0]:8.3f}"
        print(row)


if __name__ == "__main__":
    main()
