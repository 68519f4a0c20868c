#!/usr/bin/env bash
# Plays one autoplay run as N shards under GNU parallel and merges their logs.
#
#   tools/cluster/parallel.sh [-n SHARDS] [-j JOBS] [-S LOGINS] [-o OUT] -- AUTOPLAY-OPTIONS
#
#   -n SHARDS  shards to cut the run into (default 4)
#   -j JOBS    shards played at once on each machine (default 2)
#   -S LOGINS  machines for parallel's --sshlogin, e.g. ":,4/user@host1,host2" (":" is this
#              machine); each needs the same tavorin at the same path (or $TAVORIN) and the
#              level table at the same path; the shard logs come back here
#   -o OUT     result log the run's plays are appended to (default AutoplayResult.csv here)
# AUTOPLAY-OPTIONS are those of `tavorin autoplay` and must include --seed, e.g.
#   tools/cluster/parallel.sh -n 8 -j 4 -- --levels 1-140 --repeats 100 --seed 7 --jobs 2
# $TAVORIN names the program (default build/release/tavorin, else tavorin on the PATH).
# The shard logs stay in $SHARD_DIR when it is set, else in a temporary folder removed after.
set -euo pipefail

shards=4 jobs=2 logins="" out="AutoplayResult.csv"
while getopts "n:j:S:o:h" opt; do
  case $opt in
    n) shards=$OPTARG ;;
    j) jobs=$OPTARG ;;
    S) logins=$OPTARG ;;
    o) out=$OPTARG ;;
    *) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || { echo "parallel.sh: give the autoplay options after --" >&2; exit 2; }
[[ $shards =~ ^[1-9][0-9]*$ ]] || { echo "parallel.sh: -n wants a number of shards above 0" >&2; exit 2; }
command -v parallel >/dev/null || { echo "parallel.sh: GNU parallel is not installed (apt-get install parallel)" >&2; exit 1; }

root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${TAVORIN:-}" ]; then
  if [ -x "$root/build/release/tavorin" ]; then TAVORIN=$root/build/release/tavorin; else TAVORIN=$(command -v tavorin); fi
fi
TAVORIN=$(realpath "$TAVORIN")
out=$(realpath -m "$out")

if [ -n "${SHARD_DIR:-}" ]; then
  work=$(realpath -m "$SHARD_DIR"); mkdir -p "$work"
else
  work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fi
cd "$work"

# Each shard plays in a data folder of its own and writes shard-K.csv and its record.
remote=()
if [ -n "$logins" ] && [ "$logins" != ":" ]; then
  # Remote shards run in a folder of the same name there, and their logs come back here.
  remote=(--sshlogin "$logins" --workdir . --return shard-{}.csv --return shard-{}.csv.shard)
fi
parallel --will-cite --halt soon,fail=1 -j "$jobs" "${remote[@]}" \
  "mkdir -p data-{} && $(printf '%q' "$TAVORIN") --data-dir data-{} autoplay $(printf '%q ' "$@") --shard {}/$shards --out shard-{}.csv > shard-{}.txt 2>&1 || { cat shard-{}.txt >&2; exit 1; }" \
  ::: $(seq 1 "$shards")

files=()
for k in $(seq 1 "$shards"); do files+=("shard-$k.csv"); done
"$TAVORIN" merge-results "${files[@]}" --out "$out"
