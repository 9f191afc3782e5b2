#!/usr/bin/env bash
# Runs every fuzz target in BIN_DIR for SECONDS each, on a scratch copy of its
# seed corpus (tests/fuzz/corpus/<target>), so fuzzing never writes into the
# tree. Prints one line of libFuzzer's final figures per target. A crash, a
# sanitizer report or a failed property fails the run; the log and the input
# that found it are kept in BIN_DIR/findings/<target>/.
set -euo pipefail
bin=$(cd "$1" && pwd)
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

passed=0 failed=0
for corpus in "$here"/corpus/*/; do
  name=$(basename "$corpus")
  work=$scratch/$name
  mkdir -p "$work/corpus" "$work/artifacts"
  cp -R "$corpus". "$work/corpus/"
  status=0
  "$bin/fuzz-$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1 || status=$?
  # "#123 DONE cov: 45 ft: 67 corp: 8/90b ..." ends a run that found nothing.
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$work/log" | tail -n 1 || true)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  if [[ $status -eq 0 && -n $done_line ]]; then
    passed=$((passed + 1))
    read -r _ _ cov_key cov ft_key ft corp_key corp _ <<<"$done_line"
    printf 'fuzz %-16s ok     %10s runs  cov: %-5s ft: %-6s corp: %s\n' "$name" "$runs" "$cov" "$ft" "$corp"
  else
    failed=$((failed + 1))
    kept=$bin/findings/$name
    rm -rf "$kept" && mkdir -p "$kept"
    cp "$work/log" "$kept/"
    cp -R "$work/artifacts/." "$kept/"
    printf 'fuzz %-16s FAILED (exit %s); log and input in %s\n' "$name" "$status" "$kept"
    tail -n 40 "$work/log" | sed 's/^/    /'
  fi
done

echo "fuzz: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
