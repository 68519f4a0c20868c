#!/usr/bin/env bash
# Extra checks of ./check: four autoplay shards under GNU parallel merged and
# compared with one run. (The fuzzers' seeds run as tests, FuzzSeeds.TARGET; the
# fuzzers themselves run under ./check fuzz.)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/cluster/check.sh parallel build/check/tavorin
