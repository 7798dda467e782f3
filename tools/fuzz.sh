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

declare -A pids=()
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
      [ -e "$a" ] && echo "    reproducer: $a  (run: $bin/fuzz_$t $a)"
    done
  fi
}

for t in "${targets[@]}"; do
  while [ "${#pids[@]}" -ge "$parallel" ]; do
    set +e
    wait -n -p done_pid "${!pids[@]}"
    rc=$?
    set -e
    finish "${pids[$done_pid]}" "$rc"
    unset "pids[$done_pid]"
  done
  run_target "$t" &
  pids[$!]="$t"
done
while [ "${#pids[@]}" -gt 0 ]; do
  set +e
  wait -n -p done_pid "${!pids[@]}"
  rc=$?
  set -e
  finish "${pids[$done_pid]}" "$rc"
  unset "pids[$done_pid]"
done

echo "fuzz: ${passed} passed, ${#failed[@]} failed"
if [ ${#failed[@]} -ne 0 ]; then
  exit 1
fi
rm -rf "$out"
