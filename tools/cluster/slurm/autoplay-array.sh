#!/usr/bin/env bash
#SBATCH --job-name=tavorin-autoplay
#SBATCH --cpus-per-task=1
# One shard of an autoplay run, as a task of a Slurm array job (see submit.sh):
# task K of the array plays shard K/$SHARDS into $SHARD_DIR/shard-K.csv.
#   sbatch --array=1-N --export=ALL,TAVORIN=...,SHARD_DIR=...,SHARDS=N autoplay-array.sh AUTOPLAY-OPTIONS
set -euo pipefail
k=$SLURM_ARRAY_TASK_ID
mkdir -p "$SHARD_DIR/data-$k"
exec "$TAVORIN" --data-dir "$SHARD_DIR/data-$k" autoplay "$@" --shard "$k/$SHARDS" --out "$SHARD_DIR/shard-$k.csv"
