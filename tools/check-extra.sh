#!/usr/bin/env bash
# Extra checks of ./check: the level table loader's fuzzer, built with clang,
# runs for 20 seconds from the seed corpus in tests/fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=build/fuzz
if [ ! -f "$BUILD/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVORIN_FUZZ=ON -DTAVORIN_TESTS=OFF >/dev/null
fi
cmake --build "$BUILD" --target level_table_fuzz -- -j"${TAVORIN_JOBS:-$(nproc)}" | sed -u '/^\[[0-9]*\/[0-9]*\]/d'

# New inputs go to a scratch folder; the seeds in the repository stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log="$BUILD/level_table_fuzz.log"
if "$BUILD/tests/fuzz/level_table_fuzz" -max_total_time=20 -timeout=10 -rss_limit_mb=2048 \
     -artifact_prefix="$BUILD/" "$work" tests/fuzz/corpus >"$log" 2>&1; then
  echo "level table fuzzer: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -1), no fault"
else
  echo "level table fuzzer found a fault (input saved under $BUILD/):"
  tail -40 "$log"
  exit 1
fi

# Four autoplay shards under GNU parallel, merged, against one run.
tools/cluster/check.sh parallel build/check/tavorin
