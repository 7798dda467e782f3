#!/usr/bin/env bash
# The benchmarks' smoke run: every benchmark once, for a few iterations (DRIFTWOOD_BENCH_SMOKE),
# so that a set-up or scenario that breaks is caught the day it breaks. A benchmark that stops
# with an error (a hand-over that did not finish, a level not reached, a frame that allocated)
# fails the run and is named. Figures from this run mean nothing; tools/perf_figures.sh measures.
#
#   bash tools/bench_smoke.sh [build folder, default build/release]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
build="${1:-build/release}"
bench="$build/bench/driftwood_bench"
if [ ! -x "$bench" ]; then
  echo "bench_smoke: $bench is missing; build the release preset first" >&2
  exit 1
fi
out="$(mktemp /tmp/driftwood-bench-smoke.XXXXXX)"
log="$(mktemp /tmp/driftwood-bench-smoke-log.XXXXXX)"
trap 'rm -f "$out" "$log"' EXIT
DRIFTWOOD_BENCH_SMOKE=1 "$bench" --benchmark_min_time=0.01 --benchmark_format=json \
  --benchmark_out="$out" --benchmark_out_format=json >/dev/null 2>"$log" || {
  status=$?
  tail -n 20 "$log" >&2
  echo "bench_smoke: $bench failed (exit $status)" >&2
  exit 1
}
python3 - "$out" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
failed = [b for b in runs if b.get("error_occurred")]
for b in failed:
    print(f"bench_smoke: {b['name']}: {b.get('error_message', 'an error')}", file=sys.stderr)
if not runs:
    print("bench_smoke: no benchmark ran", file=sys.stderr)
    sys.exit(1)
if failed:
    print(f"bench_smoke: {len(failed)} of {len(runs)} benchmarks failed", file=sys.stderr)
    sys.exit(1)
print(f"bench_smoke: {len(runs)} benchmarks ran to the end")
PY
