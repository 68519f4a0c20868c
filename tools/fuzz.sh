#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer) and runs each from its seed
# corpus in tests/fuzz/corpus/TARGET/; new inputs go to a scratch folder, the seeds
# in the repository stay as they are.
#   tools/fuzz.sh SECONDS [TARGET...]   each target for SECONDS (default: all targets)
# Prints one line per target: runs, coverage (edges) and features; a fault stops
# with the input saved under build/fuzz/ and the fuzzer's report.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}; shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(level_table result_log store_values lives_moment pieces_json match3_json animations_json main_page_json
  ranking_answer top_gamers_answer version_code cutscenes_json
  house_json tasks_json figures_json story_figures_json)
BUILD=build/fuzz
if [ ! -f "$BUILD/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVORIN_FUZZ=ON -DTAVORIN_TESTS=OFF >/dev/null
fi
cmake --build "$BUILD" --target "${targets[@]/%/_fuzz}" -- -j"${TAVORIN_JOBS:-$(nproc)}" | sed -u '/^\[[0-9]*\/[0-9]*\]/d'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  log="$BUILD/${t}_fuzz.log"
  if "$BUILD/tests/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$BUILD/${t}-" "$work/$t" "tests/fuzz/corpus/$t" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo '?')
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo '?')
    printf '%-16s fuzzer: %9s runs in %s s, coverage %s edges, %s features, no fault\n' "$t" "$runs" "$seconds" "$cov" "$ft"
  else
    echo "$t fuzzer found a fault (input saved under $BUILD/$t-*):"
    tail -40 "$log"
    status=1
  fi
done
exit $status
