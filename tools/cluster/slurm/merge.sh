#!/usr/bin/env bash
#SBATCH --job-name=tavorin-merge
# Joins the shards of an array job (see submit.sh) into the run's result log $OUT;
# it runs once every task of the array has ended well.
set -euo pipefail
files=()
for k in $(seq 1 "$SHARDS"); do files+=("$SHARD_DIR/shard-$k.csv"); done
exec "$TAVORIN" merge-results "${files[@]}" --out "$OUT"
