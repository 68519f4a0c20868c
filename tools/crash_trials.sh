#!/usr/bin/env bash
# ./check crash: the SQLite player store under crashes and a full file system.
#
# 1. Kill trials: the game played headless on the SQLite store (tests/crash/crash_player.cpp)
#    is killed with SIGKILL at CRASH_TRIALS (1000) random moments, five data folders at a
#    time. After each kill: the file passes SQLite's integrity check, every value of the
#    last complete frame reads back, and the next trial starts the game on what is left.
#    At the end the real program starts on each folder's store.
# 2. Full file system: a data folder on a small tmpfs, filled up while the game plays:
#    the game goes on with one warning, saves again once there is room, and the file
#    stays sound (needs root for the mount; skipped otherwise).
#   tools/crash_trials.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/check}
player=$build/tests/tavorin_crash_player
tavorin=$build/tavorin
trials=${CRASH_TRIALS:-1000}
workers=5
command -v sqlite3 >/dev/null || { echo "crash trials: sqlite3 is missing (apt-get install sqlite3)"; exit 1; }
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
work=$(mktemp -d /tmp/tavorin-crash-XXXXXX)
mnt=$work/full
cleanup() {
  mountpoint -q "$mnt" 2>/dev/null && umount "$mnt"
  rm -rf "$work"
}
trap cleanup EXIT

integrity() { [ "$(sqlite3 "$1/player.db" 'PRAGMA integrity_check' 2>&1)" = ok ]; }

# One worker's share of the kill trials; prints "TRIALS VALUES" at the end.
kill_trials() {
  local dir=$1 count=$2 values=0 i pid checked
  mkdir -p "$dir"
  for ((i = 1; i <= count; i++)); do
    "$player" play "$dir" 2>>"$dir/player.err" &
    pid=$!
    # A moment between 0.05 and 1.5 s in: the start-up, a level's first fill, play, a reload.
    sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.3f", 0.05 + 1.45 * r / 32767 }')"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if ! integrity "$dir"; then
      echo "crash trials: $dir/player.db failed the integrity check after kill $i" >&2; return 1
    fi
    if ! checked=$("$player" verify "$dir" 2>>"$dir/verify.err"); then
      echo "crash trials: values lost after kill $i in $dir:" >&2; tail -2 "$dir/verify.err" >&2; return 1
    fi
    values=$((values + checked))
  done
  if ! "$tavorin" --data-dir "$dir" play --offscreen --seconds 1 >"$dir/game.txt" 2>&1; then
    echo "crash trials: the game does not start on $dir/player.db:" >&2; tail -5 "$dir/game.txt" >&2; return 1
  fi
  integrity "$dir" || { echo "crash trials: the game left $dir/player.db unsound" >&2; return 1; }
  echo "$count $values"
}

start=$(date +%s)
pids=()
for ((w = 0; w < workers; w++)); do
  share=$(( trials / workers + (w < trials % workers ? 1 : 0) ))
  kill_trials "$work/data-$w" "$share" > "$work/result-$w" &
  pids+=($!)
done
failed=0
for p in "${pids[@]}"; do wait "$p" || failed=1; done
[ $failed -eq 0 ] || exit 1
read -r done_trials values < <(cat "$work"/result-* | awk '{ t += $1; v += $2 } END { print t, v }')
frames=$(cat "$work"/data-*/frames.log | wc -l)
echo "crash trials: $done_trials kills over $frames frames in $(( $(date +%s) - start )) s: every file sound, $values values of the last complete frame read back, the game starts on every store"

# The full file system.
mkdir -p "$mnt"
if ! mount -t tmpfs -o size=8m tmpfs "$mnt" 2>/dev/null; then
  echo "crash trials: full file system skipped: a small tmpfs cannot be mounted here (run as root)"
  exit 0
fi
dir=$mnt/data
mkdir -p "$dir"
# A game killed mid-play leaves its store with its write-ahead log; the file system
# then fills up, the game starts again on it and plays, and room is made again.
"$player" play "$dir" 0 "$work/full-frames.log" 2>"$work/full-1.err" &
pid=$!
sleep 0.5
kill -KILL "$pid"; wait "$pid" 2>/dev/null || true
dd if=/dev/zero of="$mnt/filler" bs=4k 2>/dev/null || true  # until the file system is full
"$player" play "$dir" 20000 "$work/full-frames.log" 2>"$work/full-2.err" &
pid=$!
sleep 2
rm -f "$mnt/filler"
wait "$pid" || { echo "crash trials: the game stopped on a full file system:"; tail -5 "$work/full-2.err"; exit 1; }
warnings=$(grep -c "could not save the player state" "$work/full-2.err" || true)
integrity "$dir" || { echo "crash trials: the store on the full file system is unsound"; exit 1; }
"$player" verify "$dir" "$work/full-frames.log" >/dev/null 2>"$work/full-verify.err" ||
  { echo "crash trials: values lost after the file system was full:"; cat "$work/full-verify.err"; exit 1; }
if [ "$warnings" -ne 1 ] || ! grep -q "saved again" "$work/full-2.err"; then
  echo "crash trials: on a full file system the game said $warnings warnings (one expected):"
  head -5 "$work/full-2.err"
  exit 1
fi
echo "crash trials: full file system: play went on with one warning and saved again once there was room; the file sound, the last frame's values read back"
