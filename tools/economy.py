#!/usr/bin/env python3
"""The economy of a demo-player run: plays the headless game with --autoplay for a given time
and prints, per 10 game minutes, the balance, money earned by source, spent by kind, the level
and the cheapest useful purchase not yet made; then the figures the economy is tuned for.

    python3 tools/economy.py --seconds 10800 --seed 3            # the three-hour run
    /usr/bin/python3 tools/economy.py --seconds 10800 --seed 3 --plot docs/economy.png
    python3 tools/economy.py --trace run.jsonl                    # an existing trace

The game writes an `economy` trace event every ten game seconds (balance, `earned`, `spent`,
`level`, `cheapest`); the plot needs matplotlib and is left out with a note where it is
missing. Exit code 1 when a target is missed and --check is given.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = ["income", "taps", "rewards", "offline", "goals"]
KINDS = ["build", "research", "world"]


def run_game(binary, seconds, seed, folder):
    trace = os.path.join(folder, "trace.jsonl")
    report = os.path.join(folder, "report.json")
    cmd = [binary, "--headless", "--autoplay", "--seconds", str(seconds), "--seed", str(seed),
           "--trace", trace, "--report", report, "--save-dir", os.path.join(folder, "save")]
    with open(os.path.join(folder, "log.txt"), "w") as log:
        subprocess.run(cmd, stdout=log, stderr=subprocess.STDOUT, check=True)
    return trace


def read_trace(path):
    events = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line:
                events.append(json.loads(line))
    return events


def cheapest_text(c):
    if not c:
        return "-"
    return "%s %d $%d" % (c["what"], c["row"], c["price"])


def table(samples, every):
    head = ("min", "balance", "income/s") + tuple("+" + s for s in SOURCES) + tuple(
        "-" + k for k in KINDS) + ("level", "cheapest useful")
    rows = []
    next_t = every
    for e in samples:
        if e["t"] + 1e-6 < next_t:
            continue
        while next_t <= e["t"] + 1e-6:
            next_t += every
        rows.append((
            "%d" % round(e["t"] / 60),
            "%.0f" % e["balance"],
            "%.1f" % e.get("income_per_second", 0),
            *("%.0f" % e["earned"].get(s, 0) for s in SOURCES),
            *("%.0f" % e["spent"].get(k, 0) for k in KINDS),
            "%d" % (e["level"] + 1),
            cheapest_text(e.get("cheapest")),
        ))
    return head, rows


def markdown(head, rows):
    out = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    out += ["| " + " | ".join(r) + " |" for r in rows]
    return "\n".join(out)


def figures(events, seconds):
    """The measured targets, as (name, value text, met)."""
    samples = [e for e in events if e["ev"] == "economy"]
    out = []
    # Random rewards: their spacing, and what one is worth in minutes of the income of the time.
    added = [e["t"] for e in events if e["ev"] == "reward_added"]
    first_hour = [t for t in added if t <= 3600]
    gaps = [b - a for a, b in zip(first_hour, first_hour[1:])]
    if first_hour:
        first = first_hour[0]
        mean_gap = sum(gaps) / len(gaps) if gaps else float("nan")
        out.append(("rewards in the first hour", "%d, the first at %.1f min, one every %.1f min"
                    % (len(first_hour), first / 60, mean_gap / 60),
                    300 <= (mean_gap if gaps else first) <= 600))
    # No source above 60 % of the money earned in the first hour.
    hour = [e for e in samples if e["t"] <= 3600]
    if hour:
        earned = hour[-1]["earned"]
        total = sum(earned.get(s, 0) for s in SOURCES) or 1
        shares = {s: earned.get(s, 0) / total for s in SOURCES}
        top = max(shares, key=shares.get)
        out.append(("largest source in the first hour", "%s %.0f %% (%s)" % (
            top, 100 * shares[top], ", ".join("%s %.0f %%" % (s, 100 * v) for s, v in shares.items())),
            shares[top] <= 0.60))
    # Money left idle: the longest time the balance stayed above ten times the cheapest useful
    # purchase.
    longest, since, worst_at = 0.0, None, None
    for e in samples:
        c = e.get("cheapest")
        idle = c is not None and e["balance"] > 10 * c["price"]
        if idle and since is None:
            since = e["t"]
        if not idle and since is not None:
            if e["t"] - since > longest:
                longest, worst_at = e["t"] - since, since
            since = None
    if since is not None and samples and samples[-1]["t"] - since > longest:
        longest, worst_at = samples[-1]["t"] - since, since
    out.append(("longest balance above 10x the cheapest useful purchase",
                "%.0f s%s" % (longest, "" if worst_at is None else " (from %.1f min)" % (worst_at / 60)),
                longest <= 300))
    # Idle purchases in every hour.
    spends = [e for e in events if e["ev"] == "spend"]
    hours = int((seconds + 3599) // 3600)
    per_hour = [sum(1 for e in spends if h * 3600 <= e["t"] < (h + 1) * 3600) for h in range(hours)]
    out.append(("idle purchases per hour", ", ".join(str(n) for n in per_hour),
                all(n >= 15 for n in per_hour)))
    # The longest wait for the next purchase, leaving out the saving for a world (a wait that
    # ends in a world bought); the wait after the last purchase counts up to the run's end.
    waits = []
    for before, after in zip(spends, spends[1:]):
        if after.get("what") != "world":
            waits.append((after["t"] - before["t"], before["t"]))
    if spends and samples:
        waits.append((samples[-1]["t"] - spends[-1]["t"], spends[-1]["t"]))
    if waits:
        wait, at = max(waits)
        out.append(("longest wait for the next purchase (not saving for a world)",
                    "%.1f min (from %.1f min)" % (wait / 60, at / 60), wait <= 480))
    # The income grows with what is bought: the last ten minutes against minutes 10 to 20.
    def income_between(a, b):
        inside = [e for e in samples if a <= e["t"] <= b]
        if len(inside) < 2:
            return None
        return inside[-1]["earned"].get("income", 0) - inside[0]["earned"].get("income", 0)
    early = income_between(600, 1200)
    end = samples[-1]["t"] if samples else 0
    late = income_between(end - 600, end)
    if early and late is not None:
        out.append(("income in the last ten minutes / minutes 10 to 20",
                    "%.1f (%.0f against %.0f)" % (late / early, late, early), late >= 5 * early))
    worlds = [e for e in events if e["ev"] == "world_bought"]
    out.append(("worlds bought", ", ".join("world %d at %.1f min" % (e["index"] + 1, e["t"] / 60)
                                          for e in worlds) or "none", len(worlds) > 0))
    wins = [e for e in events if e["ev"] == "level_won"]
    configs = set()
    for e in events:
        if e["ev"] == "level_start":
            configs.add(json.dumps(e.get("stores", []), sort_keys=True))
    out.append(("levels won", "%d" % len(wins), len(wins) >= 10))
    out.append(("store configurations among the level starts", "%d" % len(configs), len(configs) >= 10))
    return out


def plot(samples, path):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("(no plot: matplotlib is missing; run with /usr/bin/python3 where it is installed)")
        return
    t = [e["t"] / 60 for e in samples]
    fig, ax = plt.subplots(2, 1, figsize=(9, 7), sharex=True)
    ax[0].plot(t, [e["balance"] for e in samples], label="balance", color="black")
    ax[0].plot(t, [10 * e["cheapest"]["price"] if e.get("cheapest") else float("nan") for e in samples],
               label="10 x cheapest useful purchase", color="grey", linestyle="--")
    ax[0].set_ylabel("money")
    ax[0].set_yscale("log")
    ax[0].legend()
    ax[0].set_title("Demo player, balance and earnings")
    for s in SOURCES:
        ax[1].plot(t, [e["earned"].get(s, 0) for e in samples], label="earned: " + s)
    for k in KINDS:
        ax[1].plot(t, [e["spent"].get(k, 0) for e in samples], label="spent: " + k, linestyle=":")
    ax[1].set_xlabel("game minutes")
    ax[1].set_ylabel("money since the save was made")
    ax[1].legend(fontsize=8, ncol=2)
    fig.tight_layout()
    fig.savefig(path, dpi=90)
    print("plot: " + path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--seconds", type=float, default=10800)
    ap.add_argument("--seed", type=int, default=3)
    ap.add_argument("--every", type=float, default=600, help="game seconds between table rows")
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "app", "driftwood"))
    ap.add_argument("--trace", help="read this trace instead of running the game")
    ap.add_argument("--plot", help="write a PNG plot of balance and earnings")
    ap.add_argument("--markdown", action="store_true", help="print the table as Markdown")
    ap.add_argument("--check", action="store_true", help="exit 1 when a target is missed")
    args = ap.parse_args()

    if args.trace:
        events = read_trace(args.trace)
    else:
        with tempfile.TemporaryDirectory(prefix="driftwood-economy-") as folder:
            events = read_trace(run_game(args.binary, args.seconds, args.seed, folder))
    samples = [e for e in events if e["ev"] == "economy"]
    if not samples:
        print("no economy events in the trace", file=sys.stderr)
        return 1
    head, rows = table(samples, args.every)
    if args.markdown:
        print(markdown(head, rows))
    else:
        widths = [max(len(h), *(len(r[i]) for r in rows)) for i, h in enumerate(head)]
        for r in [head] + rows:
            print("  ".join(c.rjust(w) for c, w in zip(r, widths)))
    print()
    missed = 0
    for name, value, met in figures(events, args.seconds if not args.trace else samples[-1]["t"]):
        print("%-55s %s%s" % (name + ":", value, "" if met else "   <- target missed"))
        missed += 0 if met else 1
    if args.plot:
        plot(samples, args.plot)
    return 1 if (args.check and missed) else 0


if __name__ == "__main__":
    sys.exit(main())
