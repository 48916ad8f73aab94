#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang into build-fuzz, then runs each target over
# its seed corpus (fuzz/corpus/TARGET/) and fuzzes it for SECONDS (default 5; a long run is
# the same with a larger number). New inputs collect in build-fuzz/corpus/TARGET/, the seeds
# stay as they are; what a target finds goes to build-fuzz/findings/TARGET/, with its log in
# build-fuzz/findings/TARGET.log. Naming targets (png, key_script, ...) builds and runs only
# those.
#   scripts/fuzz.sh [SECONDS-PER-TARGET [TARGET...]]
# Prints, per target, the executions and whether anything was found; exits 1 when a target
# found anything (a crash, a broken promise, a leak, a timeout or running out of memory).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-5}"
if ! [[ "$seconds" =~ ^[1-9][0-9]{0,5}$ ]]; then
  echo "fuzz.sh: '$seconds' is not a number of seconds per target (1 to 999999)" >&2
  exit 2
fi
shift || true
dir=build-fuzz
targets=("$@")
# A slower input than this is a finding.
timeout_seconds=10

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DARTPACK_FUZZ=ON -DARTPACK_WERROR=ON >/dev/null
if [ ${#targets[@]} -eq 0 ]; then
  cmake --build "$dir" -j"$(nproc)" >/dev/null
  for binary in "$dir"/fuzz/*_fuzz; do targets+=("$(basename "$binary" _fuzz)"); done
else
  cmake --build "$dir" -j"$(nproc)" --target "${targets[@]/%/_fuzz}" >/dev/null
fi

export UBSAN_OPTIONS=print_stacktrace=1
failed=0
for name in "${targets[@]}"; do
  binary="$dir/fuzz/${name}_fuzz"
  seeds="fuzz/corpus/$name"
  corpus="$dir/corpus/$name"
  findings="$dir/findings/$name"
  log="$dir/findings/$name.log"
  mkdir -p "$corpus" "$findings"
  corpora=("$corpus")
  [ -d "$seeds" ] && corpora+=("$seeds")
  # Findings of earlier runs stay; only those newer than this mark are this run's.
  mark="$dir/findings/.$name.start"
  touch "$mark"
  status=0
  "$binary" -max_total_time="$seconds" -timeout="$timeout_seconds" -print_final_stats=1 \
    -artifact_prefix="$findings/" "${corpora[@]}" >"$log" 2>&1 || status=$?
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)"
  inputs="$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$log" | tail -n 1 | cut -d' ' -f2)"
  found="$(find "$findings" -type f -newer "$mark" | sort | tr '\n' ' ')"
  if [ "$status" -ne 0 ] || [ -n "$found" ]; then
    failed=1
    printf '%-20s %10s executions %7s/s  corpus %-12s FOUND (exit status %s): %s\n' \
      "$name" "${executions:-?}" "${rate:-?}" "${inputs:-?}" "$status" \
      "${found:-see $log}"
  else
    printf '%-20s %10s executions %7s/s  corpus %-12s nothing found\n' \
      "$name" "$executions" "$rate" "$inputs"
  fi
  rm -f "$mark"
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz.sh: a target found a fault; the inputs are in $dir/findings/ (replay one with" \
    "$dir/fuzz/TARGET_fuzz FILE)" >&2
  exit 1
fi
