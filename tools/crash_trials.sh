#!/usr/bin/env bash
# ./check crash: the SQLite player store under crashes and a full file system.
#
# 1. Kill trials: the game played headless on the SQLite store (tests/crash/crash_player.cpp)
#    is killed with SIGKILL at CRASH_TRIALS (1000) random moments, five data folders at a
#    time. After each kill: the file passes SQLite's integrity check, every value of the
#    last complete frame reads back, and the next trial starts the game on what is left.
#    At the end the real program starts on each folder's store.
# 2. Full file system: a data folder on a small tmpfs that fills up, each step on a fixed frame:
#    the game starts on it and says so once, goes on with one warning, saves again once
#    there is room, and the file stays sound (needs root for the mount; skipped otherwise).
#   tools/crash_trials.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/check}
player=$build/tests/tavorin_crash_player
tavorin=$build/tavorin
trials=${CRASH_TRIALS:-1000}
workers=5
command -v sqlite3 >/dev/null || { echo "crash trials: sqlite3 is missing (apt-get install sqlite3)"; exit 1; }
# The crash player is not part of the build's default targets.
cmake --build "$build" --target tavorin_crash_player -- -j"${TAVORIN_JOBS:-$(nproc)}" | sed -u '/^\[[0-9]*\/[0-9]*\]/d'
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
work=$(mktemp -d /tmp/tavorin-crash-XXXXXX)
mnt=$work/full
cleanup() {
  mountpoint -q "$mnt" 2>/dev/null && umount "$mnt"
  rm -rf "$work"
}
trap cleanup EXIT

# A game killed before it made its store leaves none (and sqlite3 must not make one).
integrity() { [ ! -e "$1/player.db" ] || [ "$(sqlite3 "$1/player.db" 'PRAGMA integrity_check' 2>&1)" = ok ]; }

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

# The full file system, each step on a frame of its own, so every run is the same.
mkdir -p "$mnt"
if ! mount -t tmpfs -o size=8m tmpfs "$mnt" 2>/dev/null; then
  echo "crash trials: full file system skipped: a small tmpfs cannot be mounted here (run as root)"
  exit 0
fi
# On a full disk the store's write-ahead index has no room either: the shell's checks
# read it the way the game then does, holding it alone.
integrity_full() {
  [ ! -e "$1/player.db" ] || [ "$(sqlite3 "$1/player.db" 'PRAGMA locking_mode = EXCLUSIVE; PRAGMA integrity_check' 2>&1 | tail -1)" = ok ]
}
said() { grep -c "$1" "$2" || true; }
dir=$mnt/data
log=$work/full-frames.log
mkdir -p "$dir"
fail() { echo "crash trials: full file system: $1"; [ -n "${2:-}" ] && tail -5 "$2"; exit 1; }

# 1. Progress saved, the game closed; then the disk fills up.
"$player" play "$dir" 300 "$log" 2>"$work/full-1.err" || fail "the first play failed" "$work/full-1.err"
dd if=/dev/zero of="$mnt/filler" bs=4k 2>/dev/null || true
[ "$(stat -f -c %a "$mnt")" = 0 ] || fail "the disk did not fill up"

# 2. The real game starts on the full disk, on that progress and on none at all, and says so once.
for d in "$dir" "$mnt/fresh"; do
  "$tavorin" --data-dir "$d" play --offscreen --seconds 1 >"$work/full-2.txt" 2>&1 ||
    fail "the game does not start on a full disk ($d)" "$work/full-2.txt"
  [ "$(said "the disk is full" "$work/full-2.txt")" = 1 ] || fail "the game did not say once that the disk is full" "$work/full-2.txt"
done
if [ -e "$mnt/fresh/player.db" ]; then integrity_full "$mnt/fresh" || fail "a new store on the full disk was left unsound"; fi
integrity_full "$dir" || fail "the store is unsound after the game ran on the full disk"
"$player" verify "$dir" "$log" >/dev/null 2>"$work/full-2.err" || fail "values lost" "$work/full-2.err"

# 3. Play on the full disk; room is made before frame 300: one warning, saved again.
"$player" play "$dir" 600 "$log" --filler "$mnt/filler" --free-at 300 2>"$work/full-3.err" ||
  fail "the game stopped on a full disk" "$work/full-3.err"
[ "$(said "could not save the player state" "$work/full-3.err")" = 1 ] ||
  fail "$(said "could not save the player state" "$work/full-3.err") warnings on a full disk (one expected)" "$work/full-3.err"
grep -q "saved again" "$work/full-3.err" || fail "nothing saved once there was room" "$work/full-3.err"
integrity "$dir" || fail "the store is unsound once there was room"
"$player" verify "$dir" "$log" >/dev/null 2>"$work/full-3v.err" || fail "values lost once there was room" "$work/full-3v.err"

# 4. The disk fills up during play and the game is killed while it is full.
status=0
( "$player" play "$dir" 0 "$log" --filler "$mnt/filler" --fill-at 200 --kill-at 400 2>"$work/full-4.err"; exit $? ) 2>/dev/null ||
  status=$?
[ $status = 137 ] || fail "the game was to kill itself on the full disk (status $status)" "$work/full-4.err"
[ "$(said "could not save the player state" "$work/full-4.err")" -le 1 ] || fail "more than one warning" "$work/full-4.err"
integrity_full "$dir" || fail "the store is unsound after a kill on the full disk"
"$player" verify "$dir" "$log" --any-frame >/dev/null 2>"$work/full-4v.err" ||
  fail "the store lost a saved frame on the full disk" "$work/full-4v.err"
rm -f "$mnt/filler"
"$tavorin" --data-dir "$dir" play --offscreen --seconds 1 >"$work/full-5.txt" 2>&1 ||
  fail "the game does not start once there is room" "$work/full-5.txt"
integrity "$dir" || fail "the store is unsound once there was room again"
echo "crash trials: full file system: the game starts on a full disk (with progress and without) and says so once;" \
  "play goes on with one warning and saves again once there is room; killed on a full disk the file stays sound" \
  "with a whole saved frame; every value of the last complete frame read back"
