#!/usr/bin/env bash
# Submits one autoplay run to Slurm as an array job of N shards and a merge job
# that depends on it, and prints the two job ids.
#
#   tools/cluster/slurm/submit.sh [-n SHARDS] [-d SHARD_DIR] [-o OUT] [-w] -- AUTOPLAY-OPTIONS
#
#   -n SHARDS     array tasks, one shard each (default 4)
#   -d SHARD_DIR  folder seen by every node for the shards' logs (default ./shards)
#   -o OUT        result log the run's plays are appended to (default ./AutoplayResult.csv)
#   -w            wait until the merge job has ended; its exit status is this script's
# AUTOPLAY-OPTIONS are those of `tavorin autoplay` and must include --seed, e.g.
#   tools/cluster/slurm/submit.sh -n 50 -d /shared/run7 -o /shared/run7.csv -- --levels 1-140 --repeats 500 --seed 7 --jobs 1
# $TAVORIN names the program every node runs (default build/release/tavorin, else tavorin on the PATH).
set -euo pipefail

shards=4 dir=shards out=AutoplayResult.csv wait=0
while getopts "n:d:o:wh" opt; do
  case $opt in
    n) shards=$OPTARG ;;
    d) dir=$OPTARG ;;
    o) out=$OPTARG ;;
    w) wait=1 ;;
    *) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || { echo "submit.sh: give the autoplay options after --" >&2; exit 2; }
[[ $shards =~ ^[1-9][0-9]*$ ]] || { echo "submit.sh: -n wants a number of shards above 0" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
if [ -z "${TAVORIN:-}" ]; then
  if [ -x "$root/build/release/tavorin" ]; then TAVORIN=$root/build/release/tavorin; else TAVORIN=$(command -v tavorin); fi
fi
TAVORIN=$(realpath "$TAVORIN")
dir=$(realpath -m "$dir"); out=$(realpath -m "$out")
mkdir -p "$dir"

env="ALL,TAVORIN=$TAVORIN,SHARD_DIR=$dir,SHARDS=$shards,OUT=$out"
array=$(sbatch --parsable --array="1-$shards" --export="$env" --output="$dir/shard-%a.txt" \
  "$here/autoplay-array.sh" "$@")
array=${array%%;*}
merge=$(sbatch --parsable --dependency="afterok:$array" --kill-on-invalid-dep=yes --export="$env" \
  --output="$dir/merge.txt" "$here/merge.sh")
merge=${merge%%;*}
echo "submit.sh: array job $array ($shards shards), merge job $merge"

[ "$wait" -eq 1 ] || exit 0
# A finished job stays known to slurmctld for MinJobAge (300 s by default).
state() { scontrol show job "$1" -o 2>/dev/null | grep -o 'JobState=[A-Z_]*' | cut -d= -f2 | sort -u | tr '\n' ' '; }
while squeue -h -j "$array,$merge" 2>/dev/null | grep -q .; do sleep 1; done
cat "$dir/merge.txt" 2>/dev/null || true
merged=$(state "$merge")
[ "$merged" = "COMPLETED " ] && exit 0
echo "submit.sh: the merge job ended ${merged:-unknown}, the array job $(state "$array"); the shards' output is in $dir" >&2
for f in "$dir"/shard-*.txt; do [ -f "$f" ] && tail -n 3 "$f" | sed "s|^|$(basename "$f"): |" >&2; done
exit 1
