#!/usr/bin/env bash
# Extra checks of ./check: every libFuzzer target (built with clang) for a few
# seconds from its seed corpus (tools/fuzz.sh), and four autoplay shards under GNU
# parallel merged and compared with one run.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/fuzz.sh 5
tools/cluster/check.sh parallel build/check/tavorin
