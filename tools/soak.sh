#!/usr/bin/env bash
# Soak run: the demo player plays the headless game for a long stretch of game time in a
# sanitizer build, while the game notes its resident memory in the trace once per game minute.
# Fails on any sanitizer report (address, leak, undefined behaviour), on a run that does not end
# cleanly, or on memory that keeps growing after the warm-up (more than 5 %).
#
#   tools/soak.sh [--minutes N] [--build DIR] [--seed N]
#
#   --minutes N   game minutes to play (default 120, two game hours)
#   --build DIR   a build with AddressSanitizer + UndefinedBehaviorSanitizer (default
#                 build/sanitize; any build dir holding app/driftwood works)
#   --seed N      seed of the run (default 1)
#
# The warm-up is the first ten game minutes (half the run when it is shorter than 20 minutes):
# the memory at its end is the baseline, and the lowest of the last three samples must stay
# within 5 % of it. Taking the lowest of the last three keeps one passing peak from failing the
# run; memory that keeps growing raises all three.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

minutes=120
build="$here/build/sanitize"
seed=1
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes="${2:?--minutes needs a number}"; shift 2 ;;
    --build) build="${2:?--build needs a directory}"; shift 2 ;;
    --seed) seed="${2:?--seed needs a number}"; shift 2 ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "soak: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
done
case "$minutes" in
  ''|*[!0-9]*|0) echo "soak: --minutes must be a whole number of minutes above 0" >&2; exit 2 ;;
esac
bin="$build/app/driftwood"
if [ ! -x "$bin" ]; then
  echo "soak: no game at $bin (build it first, e.g. cmake --build --preset sanitize)" >&2
  exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/driftwood-soak.XXXXXX")"
keep=0
cleanup() { if [ "$keep" = 0 ]; then rm -rf "$work"; else echo "soak: files kept in $work"; fi; }
trap cleanup EXIT

# ASan keeps freed blocks in a quarantine (256 MB by default) and its allocator keeps freed
# memory cached: both show as resident memory that grows for a long time without any leak. A
# small quarantine and a prompt release to the system make the samples follow the memory the
# game really holds, while use-after-free checks still see the most recent frees. Leak checking
# at exit stays on.
export ASAN_OPTIONS="quarantine_size_mb=1:thread_local_quarantine_size_kb=64:allocator_release_to_os_interval_ms=100:detect_leaks=1:abort_on_error=0:exitcode=23:verify_asan_link_order=0"
export LSAN_OPTIONS="suppressions=$here/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export DRIFTWOOD_TRACE_MEMORY=1

seconds=$((minutes * 60))
echo "soak: $minutes game minutes of autoplay (seed $seed) with $bin"
start=$(date +%s)
set +e
"$bin" --headless --autoplay --seconds "$seconds" --seed "$seed" --save-dir "$work/save" \
  --trace "$work/trace.jsonl" --report "$work/report.json" >"$work/log.txt" 2>&1
rc=$?
set -e
wall=$(( $(date +%s) - start ))

fail() {
  keep=1
  echo "soak: FAILED: $*" >&2
  echo "soak: last lines of the game's log:" >&2
  tail -n 40 "$work/log.txt" >&2
  exit 1
}

if grep -Eq 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: [A-Za-z]+Sanitizer' "$work/log.txt"; then
  fail "sanitizer report"
fi
[ "$rc" -eq 0 ] || fail "the game exited with code $rc"
grep -q '^driftwood: frames=' "$work/log.txt" || fail "no summary line"

# One sample per game minute: "minute" and "rss_kb" of each "memory" event.
samples="$work/memory.txt"
grep '"ev":"memory"' "$work/trace.jsonl" |
  sed -E 's/.*"minute":([0-9]+).*"rss_kb":([0-9]+).*/\1 \2/' >"$samples" || true
count=$(wc -l <"$samples")
[ "$count" -eq "$minutes" ] || fail "expected $minutes memory samples, found $count"

warmup=10
[ "$minutes" -lt 20 ] && warmup=$((minutes / 2))
[ "$warmup" -lt 1 ] && warmup=1
verdict="$(awk -v warmup="$warmup" '
  { kb[$1] = $2; n = $1 }
  END {
    base = kb[warmup]; low = kb[n]
    for (m = n - 2; m < n; m++) if (m > warmup && kb[m] < low) low = kb[m]
    peak = 0; for (m = 1; m <= n; m++) if (kb[m] > peak) peak = kb[m]
    growth = base > 0 ? 100.0 * (low - base) / base : 0
    printf "minute 1: %d KiB, minute %d (baseline): %d KiB, end: %d KiB, peak: %d KiB, growth after warm-up: %+.1f %%\n", kb[1], warmup, base, low, peak, growth
    exit (growth > 5.0) ? 1 : 0
  }' "$samples")" && grown=0 || grown=1
echo "soak: resident memory: $verdict"
[ "$grown" -eq 0 ] || fail "memory kept growing after the warm-up (more than 5 %)"

tail -n 1 "$work/log.txt" | grep '^driftwood: frames=' || true
echo "soak: passed in ${wall} s of wall time"
