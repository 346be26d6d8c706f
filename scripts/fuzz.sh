#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz (clang, libFuzzer, address and
# undefined-behaviour sanitizers: the fuzz preset) and runs them one after
# another, each for the given number of seconds.
#
#   scripts/fuzz.sh                      every target, 60 s each
#   scripts/fuzz.sh fuzz_csv_import 600  one target for ten minutes
#   scripts/fuzz.sh all 600              every target, ten minutes each
#
# Each run starts from the committed seeds (tests/fuzz/<subsystem>/seeds/<target>)
# and the inputs earlier runs kept in build/fuzz/corpus/<target>; new inputs go
# to the latter. An input that breaks a check, crashes or hangs is saved in
# build/fuzz/artifacts/<target>/ and the script fails. The last lines say how
# many inputs each target ran.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:-all}"
seconds="${2:-60}"
"$root/scripts/install_deps.sh" --fuzz
cd "$root"

cmake --preset fuzz >/dev/null
nice -n 10 cmake --build --preset fuzz -j"$(nproc)"

mapfile -t sources < <(find tests/fuzz -name 'fuzz_*.cpp' | sort)
selected=()
for src in "${sources[@]}"; do
  name="$(basename "$src" .cpp)"
  if [ "$target" = all ] || [ "$target" = "$name" ]; then selected+=("$src"); fi
done
if [ ${#selected[@]} -eq 0 ]; then
  echo "no fuzz target named $target; there are:" >&2
  for src in "${sources[@]}"; do echo "  $(basename "$src" .cpp)" >&2; done
  exit 2
fi

export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
export UBSAN_OPTIONS=print_stacktrace=1
out="$root/build/fuzz"
summary=()
failed=0
for src in "${selected[@]}"; do
  name="$(basename "$src" .cpp)"
  dir="$(dirname "$src")"
  mkdir -p "$out/corpus/$name" "$out/artifacts/$name" "$out/logs"
  log="$out/logs/$name.log"
  # A minute per input: on a busy machine the sanitizer's allocator alone has
  # held a 73-byte input for 11 s (replayed, it takes milliseconds); a real
  # hang still stops the run.
  args=(-max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$out/artifacts/$name/")
  [ -f "$dir/$name.dict" ] && args+=(-dict="$dir/$name.dict")
  echo "== $name for $seconds s (log: $log)"
  status=0
  nice -n 19 "$out/fuzz/$name" "${args[@]}" "$out/corpus/$name" "$dir/seeds/$name" >"$log" 2>&1 || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  if [ "$status" -ne 0 ]; then
    failed=1
    grep -E 'check failed|ERROR:|SUMMARY:|runtime error|Test unit written' "$log" | head -n 20 || true
    summary+=("$name: FAILED after ${runs:-?} executions, see $log")
  else
    summary+=("$name: ${runs:-?} executions in $seconds s, no failure")
  fi
done
printf '%s\n' "${summary[@]}"
exit "$failed"
