#!/usr/bin/env bash
# ./check soak: SOAK_PLAYS (10,000) plays over every level of the shipped table on the
# sanitizer build, five workers, with no sanitizer report; the workers' memory is
# sampled as the plays go, and the peak of the first and of the last thousand plays
# is printed (a flat pair: no growth over the run).
#   tools/soak.sh BUILD_DIR
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
build=${1:-build/check}
tavorin=$build/tavorin
plays=${SOAK_PLAYS:-10000}
last=$(cut -d, -f1 assets/levels.csv | grep -E '^[0-9]+$' | sort -n | tail -1)
repeats=$(( (plays + last - 1) / last ))
total=$(( repeats * last ))
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
work=$(mktemp -d /tmp/tavorin-soak-XXXXXX)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/tmp"

# The pool keeps its workers' folders (each with its own result log) under TMPDIR.
start=$(date +%s)
TMPDIR=$work/tmp "$tavorin" --data-dir "$work" autoplay --levels "1-$last" --repeats "$repeats" --jobs 5 \
  --seed 10000 --out "$work/soak.csv" > "$work/out.txt" 2>&1 &
pid=$!
: > "$work/samples"
while kill -0 "$pid" 2>/dev/null; do
  logs=("$work"/tmp/tavorin-autoplay-*/worker-*/AutoplayResult.csv)
  done_plays=0
  [ ${#logs[@]} -gt 0 ] && done_plays=$(cat "${logs[@]}" 2>/dev/null | awk -F, '{ n += int((NF - 1) / 2) } END { print n + 0 }' || echo 0)
  for w in $(pgrep -P "$pid" || true); do
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$w/status" 2>/dev/null || true)
    [ -n "$rss" ] && echo "$done_plays $w $rss" >> "$work/samples"
  done
  sleep 1
done
status=0
wait "$pid" || status=$?
seconds=$(( $(date +%s) - start ))
if [ $status -ne 0 ] || grep -qE "AddressSanitizer|LeakSanitizer|runtime error" "$work/out.txt"; then
  echo "soak: the run failed (status $status):"
  grep -E "failed|crashed|hung|Sanitizer|runtime error" "$work/out.txt" | head -20
  exit 1
fi
played=$(awk -F, '{ n += int((NF - 1) / 2) } END { print n + 0 }' "$work/soak.csv")
read -r first lastk workers < <(awk -v total="$total" '
  $1 <= 1000 && $3 > a { a = $3 }
  $1 >= total - 1000 && $3 > b { b = $3 }
  { seen[$2] = 1 }
  END { n = 0; for (w in seen) n++; printf "%.1f %.1f %d\n", a / 1024, b / 1024, n }' "$work/samples")
echo "soak: $played plays over levels 1-$last ($repeats each) in $seconds s on 5 workers ($workers worker processes), no sanitizer report"
echo "soak: worker memory (resident, sampled each second): peak ${first} MB over the first 1000 plays, ${lastk} MB over the last 1000"
