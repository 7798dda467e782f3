#!/usr/bin/env python3
"""The goal chain over a long run of the demo player: goals reached, the longest wait between
two of them, the ten minutes without a goal, the locked areas and layouts of the levels played,
and the money by source per hour.

    python3 tools/goals.py --seconds 21600 --seed 3          # six game hours (about two minutes)
    python3 tools/goals.py --trace run.jsonl                  # a trace written before
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run_game(binary, seconds, seed, folder):
    trace = os.path.join(folder, "trace.jsonl")
    cmd = [binary, "--headless", "--autoplay", "--seconds", str(seconds), "--seed", str(seed),
           "--trace", trace, "--save-dir", os.path.join(folder, "save")]
    with open(os.path.join(folder, "log.txt"), "w") as log:
        subprocess.run(cmd, stdout=log, stderr=subprocess.STDOUT, check=True)
    return trace


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--seconds", type=int, default=21600)
    ap.add_argument("--seed", type=int, default=3)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "app", "driftwood"))
    ap.add_argument("--trace", help="read this trace instead of playing")
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        path = args.trace or run_game(args.binary, args.seconds, args.seed, folder)
        with open(path) as f:
            events = [json.loads(line) for line in f if line.strip()]
    end = max((e["t"] for e in events), default=0.0)
    done = [e for e in events if e["ev"] == "goal_done"]
    print(f"goals reached: {len(done)} in {end / 3600:.1f} game hours")
    waits, last = [], 0.0
    for e in done:
        waits.append((e["t"] - last, e["goal"]))
        last = e["t"]
    waits.append((end - last, "(the run's end)"))
    longest = max(waits)
    print(f"longest wait for a goal: {longest[0] / 60:.1f} min (before {longest[1]})")
    slots = int(max(end - 1.0, 0.0) // 600) + 1
    empty = [k for k in range(slots) if not any(k * 600 <= e["t"] < (k + 1) * 600 for e in done)]
    print("ten minutes without a goal: " +
          (", ".join(f"minutes {10 * k} to {10 * k + 10}" for k in empty) if empty else "none"))
    # Every locked area of a level played is opened before the level is won; no layout twice
    # in a row.
    unopened, repeats, due, opened, layout = [], 0, [], [], None
    for e in events:
        if e["ev"] == "level_start":
            due, opened = e.get("areas", []), []
            repeats += e.get("layout") is not None and e.get("layout") == layout
            layout = e.get("layout")
        elif e["ev"] == "area_opened":
            opened.append(e["area"])
        elif e["ev"] == "level_won" and sorted(due) != sorted(opened):
            unopened.append(e.get("level"))
    areas = sum(1 for e in events if e["ev"] == "area_opened")
    print(f"areas opened: {areas}; levels won with an area left closed: "
          f"{', '.join(map(str, unopened)) if unopened else 'none'}; "
          f"the same layout twice in a row: {repeats}")
    hours = int(max(end - 1.0, 0.0) // 3600) + 1  # a run of exactly six hours has six
    previous = {}
    print("| hour | goals | " + " | ".join(f"{s} %" for s in ("income", "taps", "rewards", "offline", "goals")) + " |")
    print("|---|---|" + "---|" * 5)
    for h in range(hours):
        samples = [e for e in events if e["ev"] == "economy" and e["t"] <= (h + 1) * 3600 + 1e-6]
        if not samples:
            continue
        earned = samples[-1]["earned"]
        gained = {k: earned.get(k, 0.0) - previous.get(k, 0.0) for k in earned}
        previous = earned
        total = sum(gained.values()) or 1.0
        n = sum(1 for e in done if h * 3600 <= e["t"] < (h + 1) * 3600)
        shares = " | ".join(f"{100 * gained.get(s, 0.0) / total:.0f}"
                            for s in ("income", "taps", "rewards", "offline", "goals"))
        print(f"| {h + 1} | {n} | {shares} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
