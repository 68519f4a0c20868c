#!/usr/bin/env bash
# The cluster scripts tried on this machine: one autoplay run played whole, then
# as four shards, and the merged log compared with the whole run's, byte for byte.
#   tools/cluster/check.sh parallel TAVORIN   the shards under GNU parallel (./check)
#   tools/cluster/check.sh slurm TAVORIN      the shards as a Slurm array job with a merge
#                                             job, on a one-node cluster started and stopped
#                                             here (./check scale; root, slurm-wlm, munge)
set -euo pipefail
how=${1:-} TAVORIN=$(realpath "${2:-build/check/tavorin}")
export TAVORIN
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/tavorin-cluster-XXXXXX)
cleanup() {
  [ -f "$work/slurm/slurm.conf" ] && "$here/slurm/one-node.sh" stop "$work/slurm"
  rm -rf "$work"
}
trap cleanup EXIT

run=(--levels 1-4 --repeats 2 --seed 23 --jobs 1)
"$TAVORIN" --data-dir "$work/one" autoplay "${run[@]}" --out "$work/one.csv" > "$work/one.txt" 2>&1 ||
  { cat "$work/one.txt"; exit 1; }

case $how in
  parallel)
    "$here/parallel.sh" -n 4 -j 4 -o "$work/merged.csv" -- "${run[@]}" > "$work/merge.txt" 2>&1 ||
      { cat "$work/merge.txt"; exit 1; }
    ;;
  slurm)
    "$here/slurm/one-node.sh" start "$work/slurm" 4
    export SLURM_CONF=$work/slurm/slurm.conf
    "$here/slurm/submit.sh" -w -n 4 -d "$work/shards" -o "$work/merged.csv" -- "${run[@]}" > "$work/merge.txt" 2>&1 ||
      { cat "$work/merge.txt"; exit 1; }
    ;;
  *) echo "check.sh: parallel or slurm, not '$how'" >&2; exit 2 ;;
esac

if cmp -s "$work/one.csv" "$work/merged.csv"; then
  echo "cluster ($how): 4 shards merged into the log of one run, $(wc -l < "$work/one.csv") levels, byte for byte"
else
  echo "cluster ($how): the merged log differs from the one run's:"
  diff "$work/one.csv" "$work/merged.csv" | head -20
  exit 1
fi
