#!/usr/bin/env bash
# Runs every fuzz target of the fuzz build (build/fuzz/fuzz/fuzz_*) for a bounded time, from its
# seed corpus under fuzz/corpus/<target>/, with AddressSanitizer, UndefinedBehaviorSanitizer and
# leak detection. New corpus entries and reproducers go to a temporary folder, never into the
# committed corpus. Any crash, leak, hang, memory blow-up or sanitizer report fails the run and
# prints the reproducer's path.
#
#   bash tools/fuzz.sh [seconds]    seconds per target; by default about 60, less on machines
#                                   with few cores (the whole run stays under 3 minutes there)
# Build first with: cmake --preset fuzz && cmake --build --preset fuzz
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bin="build/fuzz/fuzz"

targets=()
for exe in "$bin"/fuzz_*; do
  [ -x "$exe" ] && targets+=("$(basename "$exe" | sed 's/^fuzz_//')")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets in $bin; build them with: cmake --preset fuzz && cmake --build --preset fuzz" >&2
  exit 1
fi

cores="$(nproc)"
parallel="$cores"
[ "$parallel" -gt "${#targets[@]}" ] && parallel="${#targets[@]}"
waves=$(((${#targets[@]} + parallel - 1) / parallel))
if [ $# -ge 1 ]; then
  seconds="$1"
else
  # About 60 s a target, but all the waves of targets together within about 160 s.
  seconds=$((160 / waves))
  [ "$seconds" -gt 60 ] && seconds=60
fi

out="$(mktemp -d "${TMPDIR:-/tmp}/driftwood-fuzz.XXXXXX")"
# The targets' scratch files (content folders, saves), in memory where possible; a fuzzer that
# stops on a finding leaves its own behind, so they all live here and go at the end.
scratch="$(mktemp -d /dev/shm/driftwood-fuzz-scratch.XXXXXX 2>/dev/null || mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export DRIFTWOOD_FUZZ_SCRATCH="$scratch"
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, ${parallel} at a time; output in $out"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=0"
export LSAN_OPTIONS="suppressions=$here/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_target() {
  local t="$1" dir="$out/$1"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  local dict=()
  if [ -f "fuzz/$t.dict" ]; then
    dict=(-dict="fuzz/$t.dict")
  elif [ "${t#content_}" != "$t" ]; then
    dict=(-dict="fuzz/content.dict")
  fi
  local seeds=()
  [ -d "fuzz/corpus/$t" ] && seeds=("fuzz/corpus/$t")
  # The first folder receives new entries; the committed seeds are only read.
  "$bin/fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -detect_leaks=1 \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "${dict[@]}" \
    "$dir/corpus" "${seeds[@]}" >"$dir/log" 2>&1
}

failed=()
passed=0
finish() {
  local t="$1" rc="$2" dir="$out/$1"
  local runs
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$' || true)"
  if [ "$rc" -eq 0 ] && [ -z "$(ls -A "$dir/artifacts")" ]; then
    echo "fuzz: $t ok (${runs:-?} runs)"
    passed=$((passed + 1))
  else
    failed+=("$t")
    echo "fuzz: $t FAILED (exit $rc); its log is $dir/log"
    grep -E "^==[0-9]+==ERROR|runtime error|SUMMARY|ALARM|Test unit written|out-of-memory" \
      "$dir/log" | head -20 | sed 's/^/    /'
    for a in "$dir"/artifacts/*; do
      if [ -e "$a" ]; then echo "    reproducer: $a  (run: $bin/fuzz_$t $a)"; fi
    done
  fi
}

# Each target runs in the background and leaves its exit code in <out>/<target>/rc.
running=()
reap() {
  while true; do
    local still=() t
    for t in "${running[@]}"; do
      if [ -f "$out/$t/rc" ]; then
        finish "$t" "$(cat "$out/$t/rc")"
      else
        still+=("$t")
      fi
    done
    running=("${still[@]}")
    [ "${#running[@]}" -lt "$1" ] && return
    sleep 1
  done
}

for t in "${targets[@]}"; do
  reap "$parallel"
  mkdir -p "$out/$t"
  (
    set +e
    run_target "$t"
    echo $? >"$out/$t/rc"
  ) &
  running+=("$t")
done
reap 1
echo "fuzz: ${passed} passed, ${#failed[@]} failed"
if [ ${#failed[@]} -ne 0 ]; then
  exit 1
fi
rm -rf "$out"
