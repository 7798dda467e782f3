#!/usr/bin/env bash
# Gathers the game's performance figures from an existing optimised build and prints them as
# the rows of the table in docs/PERFORMANCE.md. Builds nothing: build first with
#   cmake --preset release && cmake --build --preset release
#
# Benchmarks and headless runs are pinned to one core (taskset) and repeated; the medians are
# printed. The window run goes under xvfb-run (software OpenGL) when there is no display.
#
# Settings (environment):
#   BUILD=build/release   the build folder
#   REPS=5                repetitions of each benchmark and of the headless start-up run
#   PIN=<last core>       core for the pinned runs ("none": not pinned)
#   WINDOW_FRAMES=1200    frames of the window run (5 s start screen, the loader, then play)
#   PLAY_SECONDS=600      game seconds of the headless play run (peak memory)
#   FILTER=.              benchmarks to run (a --benchmark_filter regex)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

BUILD="${BUILD:-build/release}"
REPS="${REPS:-5}"
PIN="${PIN:-$(($(nproc) - 1))}"
WINDOW_FRAMES="${WINDOW_FRAMES:-1200}"
PLAY_SECONDS="${PLAY_SECONDS:-600}"
FILTER="${FILTER:-.}"
game="$BUILD/app/driftwood"
bench="$BUILD/bench/driftwood_bench"
for exe in "$game" "$bench"; do
  if [ ! -x "$exe" ]; then
    echo "perf_figures: $exe is missing; build the release preset first" >&2
    exit 1
  fi
done
command -v python3 >/dev/null || { echo "perf_figures: needs python3" >&2; exit 1; }

pinned=()
pin_note=""
if [ "$PIN" != "none" ] && command -v taskset >/dev/null; then
  pinned=(taskset -c "$PIN")
  pin_note="taskset -c $PIN "
fi
work="$(mktemp -d /tmp/driftwood-perf.XXXXXX)"
trap 'rm -rf "$work"' EXIT

cpu="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "perf_figures: $(nproc) cores, ${cpu:-unknown CPU}, load average $(cut -d' ' -f1-3 /proc/loadavg)" >&2

# ---- benchmarks: medians of REPS repetitions
echo "perf_figures: benchmarks ($REPS repetitions)..." >&2
"${pinned[@]}" "$bench" --benchmark_filter="$FILTER" --benchmark_repetitions="$REPS" \
  --benchmark_report_aggregates_only=true --benchmark_format=json \
  --benchmark_out="$work/bench.json" --benchmark_out_format=json >/dev/null 2>"$work/bench.log" || {
  cat "$work/bench.log" >&2
  exit 1
}

# ---- headless start-up: REPS runs to the first frame of Main with the loader done
echo "perf_figures: headless start-up ($REPS runs)..." >&2
for i in $(seq 1 "$REPS"); do
  rm -rf "$work/save"
  "${pinned[@]}" "$game" --headless --frames 420 --save-dir "$work/save" \
    --report "$work/startup-$i.json" >/dev/null 2>&1
done

# ---- headless start-up without the navigation mesh baked by the build: the launch builds it
echo "perf_figures: headless start-up building the navigation mesh ($REPS runs)..." >&2
for i in $(seq 1 "$REPS"); do
  rm -rf "$work/save"
  DRIFTWOOD_BAKED_NAV= "${pinned[@]}" "$game" --headless --frames 420 --save-dir "$work/save" \
    --report "$work/unbaked-$i.json" >/dev/null 2>&1
done

# ---- headless start-up again, with the navigation mesh cached by an earlier launch (a fresh
# save otherwise: only the save folder's cache/ is kept)
echo "perf_figures: headless start-up with a cached navigation mesh ($REPS runs)..." >&2
rm -rf "$work/primed"
"${pinned[@]}" "$game" --headless --frames 420 --save-dir "$work/primed" >/dev/null 2>&1
for i in $(seq 1 "$REPS"); do
  rm -rf "$work/save"
  mkdir -p "$work/save"
  cp -r "$work/primed/cache" "$work/save/cache"
  "${pinned[@]}" "$game" --headless --frames 420 --save-dir "$work/save" \
    --report "$work/cached-$i.json" >/dev/null 2>&1
done

# ---- headless play: peak memory over a long demo-player run
echo "perf_figures: headless play ($PLAY_SECONDS game seconds)..." >&2
rm -rf "$work/save"
"${pinned[@]}" "$game" --headless --autoplay --seed 1 --seconds "$PLAY_SECONDS" \
  --save-dir "$work/save" --report "$work/play.json" >/dev/null 2>&1

# ---- window: render figures and memory (fixed 60 Hz steps while taking a screenshot)
echo "perf_figures: window run ($WINDOW_FRAMES frames)..." >&2
window=("$game" --autoplay --seed 1 --frames "$WINDOW_FRAMES" --screenshot "$work/last.png"
  --save-dir "$work/wsave" --report "$work/window.json")
xvfb_note=""
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if command -v xvfb-run >/dev/null; then
    xvfb_note='xvfb-run -a -s "-screen 0 720x1280x24" '
    xvfb-run -a -s "-screen 0 720x1280x24" "${window[@]}" >"$work/window.log" 2>&1 || true
  else
    echo "perf_figures: no display and no xvfb-run; the window figures are left out" >&2
  fi
else
  "${window[@]}" >"$work/window.log" 2>&1 || true
fi

WORK="$work" REPS="$REPS" PIN_NOTE="$pin_note" XVFB_NOTE="$xvfb_note" BUILD="$BUILD" \
  WINDOW_FRAMES="$WINDOW_FRAMES" PLAY_SECONDS="$PLAY_SECONDS" python3 - <<'EOF'
import json, os, statistics

work, reps, pin, xvfb, build = (os.environ[k] for k in ("WORK", "REPS", "PIN_NOTE", "XVFB_NOTE", "BUILD"))
frames, play = os.environ["WINDOW_FRAMES"], os.environ["PLAY_SECONDS"]
game = f"{build}/app/driftwood"
rows = []

def row(figure, value, command):
    rows.append(f"| {figure} | {value} | `{command}` |")

def number(v):
    return f"{v:.0f}" if float(v).is_integer() else f"{v:.4g}"

def fmt(v, unit):
    return f"{v:,.0f} {unit}" if v >= 100 else f"{v:.3g} {unit}"

# Benchmarks: the median of the repetitions, wall time and CPU time.
with open(os.path.join(work, "bench.json")) as f:
    bench = json.load(f)
skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads",
        "iterations", "real_time", "cpu_time", "time_unit", "aggregate_name", "aggregate_unit",
        "family_index", "per_family_instance_index", "error_occurred", "error_message"}
# With one repetition there are no aggregates: the single run stands for the median.
entries = [b for b in bench["benchmarks"] if b.get("aggregate_name") == "median"]
if not entries:
    entries = [b for b in bench["benchmarks"] if b.get("run_type") == "iteration"]
for b in entries:
    name = b["run_name"]
    # The fixed iteration count and the manual-time mark are the bench's, not the figure's.
    shown = "/".join(part for part in name.split("/")
                     if not part.startswith("iterations:") and part != "manual_time")
    unit = b["time_unit"]
    counters = ", ".join(f"{k} {number(b[k])}" for k in sorted(b) if k not in skip
                         and isinstance(b[k], (int, float)))
    value = f"{fmt(b['real_time'], unit)} (CPU {fmt(b['cpu_time'], unit)})"
    if counters:
        value += f"; {counters}"
    row(f"`{shown}`", value, f"{pin}{build}/bench/driftwood_bench --benchmark_filter='^{name}$' "
        f"--benchmark_repetitions={reps}")

def load(name):
    path = os.path.join(work, name)
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return json.load(f)

def median(reports, key):
    values = [r[key] for r in reports if r and key in r]
    return statistics.median(values) if values else None

# The scaling ratios the benchmarks are held to.
by_name = {}
for b in entries:
    shown = "/".join(part for part in b["run_name"].split("/") if not part.startswith("iterations:"))
    by_name[shown] = b

def ratio(figure, value, limit, what):
    rows.append(f"| {figure} | {value:.2f} (target at most {limit}) | {what} |")

s1, s16 = by_name.get("BM_ScaleStations/1"), by_name.get("BM_ScaleStations/16")
if s1 and s16:
    ratio("`BM_ScaleStations/16` / `BM_ScaleStations/1` (CPU time)",
          s16["cpu_time"] / s1["cpu_time"], 3, "from the two rows above")
# The drawing preparation (headless, no GL context) beside the headless frame: its time is the
# collection's and the draw list's processor time alone (manual time).
d1, d16 = (by_name.get(f"BM_DrawPreparation/{n}/manual_time") for n in (1, 16))
if d1 and d16:
    ratio("`BM_DrawPreparation/16` / `BM_DrawPreparation/1` (the preparation's time)",
          d16["real_time"] / d1["real_time"], 4, "from the two rows above")
if d1:
    rows.append(f"| `BM_DrawPreparation/1`: the scene's collection and the interface's draw list "
                f"| {d1['real_time']:.1f} us (target at most 15 us; `scene_us` "
                f"{d1.get('scene_us', 0):.1f}, `ui_us` {d1.get('ui_us', 0):.1f}) | beside "
                f"`BM_ScaleStations/1`, the headless frame: "
                f"{s1['cpu_time']:.1f} us |" if s1 else
                f"| `BM_DrawPreparation/1` | {d1['real_time']:.1f} us (target at most 15 us) | |")
k100, k1000 = by_name.get("BM_ScaleStack/100"), by_name.get("BM_ScaleStack/1000")
if k100 and k1000 and k100.get("handover_ms"):
    ratio("`BM_ScaleStack/1000` / `BM_ScaleStack/100`, whole hand-over (`handover_ms`)",
          k1000["handover_ms"] / k100["handover_ms"], 12, "from the two rows above")
if k1000 and k1000.get("worst_frame_us"):
    ratio("`BM_ScaleStack/1000`: dearest hand-over frame (`worst_frame_us`, each frame's least "
          "time over three replays) / quiet frame (CPU time)",
          k1000["worst_frame_us"] / k1000["cpu_time"], 2, "from the row above")
if k1000 and k1000.get("worst_frame_once_us"):
    ratio("`BM_ScaleStack/1000`: dearest hand-over frame as measured once "
          "(`worst_frame_once_us`) / quiet frame (CPU time)",
          k1000["worst_frame_once_us"] / k1000["cpu_time"], 2, "from the row above")

startup = [load(f"startup-{i}.json") for i in range(1, int(reps) + 1)]
fresh = "--save-dir $(mktemp -d)"
command = f"{pin}{game} --headless --frames 420 {fresh} --report r.json"
v = median(startup, "startup_ms")
if v is not None:
    frames_to = median(startup, "startup_frames")
    row("Launch to the first frame of Main with the loader done, headless (`startup_ms`)",
        f"{v:.0f} ms ({frames_to:.0f} frames; median of {reps})", command)
unbaked = [load(f"unbaked-{i}.json") for i in range(1, int(reps) + 1)]
v = median(unbaked, "startup_ms")
if v is not None:
    row("Launch to the first frame of Main with the loader done, headless, the navigation mesh "
        "built at launch (no baked mesh) (`startup_ms`)", f"{v:.0f} ms (median of {reps})",
        f"DRIFTWOOD_BAKED_NAV= {command}")
cached = [load(f"cached-{i}.json") for i in range(1, int(reps) + 1)]
v = median(cached, "startup_ms")
if v is not None:
    row("Launch to the first frame of Main with the loader done, headless, navigation mesh "
        "cached by an earlier launch (`startup_ms`)", f"{v:.0f} ms (median of {reps})",
        f"{pin}{game} --headless --frames 420 --save-dir <a save folder whose cache/ an earlier "
        "launch filled> --report r.json")
v = median(startup, "first_frame_ms")
if v is not None:
    row("Launch to the first frame, headless (`first_frame_ms`)", f"{v:.0f} ms (median of {reps})",
        command)
v = median(startup, "peak_rss_kb")
if v is not None:
    row("Peak resident memory, headless start-up (`peak_rss_kb`)", f"{v / 1024:.1f} MiB", command)

p = load("play.json")
if p and "peak_rss_kb" in p:
    row(f"Peak resident memory, headless, {play} s of demo play (`peak_rss_kb`)",
        f"{p['peak_rss_kb'] / 1024:.1f} MiB (level {p.get('level', '?')})",
        f"{pin}{game} --headless --autoplay --seed 1 --seconds {play} {fresh} --report r.json")

w = load("window.json")
wcmd = (f"{xvfb}{game} --autoplay --seed 1 --frames {frames} --screenshot last.png "
        f"{fresh} --report r.json")
if w and "render" in w:
    r = w["render"]
    for key, what in (("draw_calls", "GL draw calls"), ("instances", "mesh instances"),
                      ("culled", "mesh instances culled"), ("triangles", "triangles"),
                      ("ui_quads", "interface quads")):
        if key in r:
            row(f"Window, {what} per frame (`render.{key}`)",
                f"{r[key]:,.1f} (average of {r['frames']} frames)", wcmd)
    row("Peak resident memory, window (`peak_rss_kb`)", f"{w['peak_rss_kb'] / 1024:.1f} MiB", wcmd)
    if "startup_ms" in w:
        row("Launch to the first frame of Main with the loader done, window (`startup_ms`)",
            f"{w['startup_ms']:,.0f} ms ({w['startup_frames']} frames at fixed 60 Hz steps)", wcmd)

print("| Figure | Value | Command |")
print("|---|---|---|")
print("\n".join(rows))
EOF
