#!/usr/bin/env bash
# Balances the move limits of the shipped levels with the game's own tools.
#
# Each round regenerates the level table from tools/balance/moves.csv, plays every
# level with the automatic player (tavorin autoplay), rates the plays against the
# target difficulty (tavorin balance --write, into a scratch copy of the table) and
# takes the proposed limits back into moves.csv (with --only, those of the levels listed
# alone: every level is still played, as the difficulty is rated against the spread of the
# whole table, but the others keep their limits). A last round plays the final table
# with more repeats and only rates it: its result log and chart stay here as
# AutoplayResult.csv and balance-chart.svg, and assets/levels.csv is the final table.
#
#   tools/balance/balance.sh [--rounds N] [--repeats N] [--final-repeats N]
#                            [--sensitivity K] [--seed S] [--jobs J] [--build DIR]
#                            [--only LEVEL,LEVEL,...]
#
# The build directory needs the tavorin and tavorin_levelgen programs (an optimised
# build plays much faster: cmake -B build/release -DCMAKE_BUILD_TYPE=Release).
set -euo pipefail
cd "$(dirname "$0")/../.."

rounds=6 repeats=10 final_repeats=100 sensitivity=0.6 seed=1404 jobs=$(nproc) build=build/release only=
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2 ;;
    --repeats) repeats=$2 ;;
    --final-repeats) final_repeats=$2 ;;
    --sensitivity) sensitivity=$2 ;;
    --seed) seed=$2 ;;
    --jobs) jobs=$2 ;;
    --build) build=$2 ;;
    --only) only=$2 ;;
    *) echo "usage: $0 [--rounds N] [--repeats N] [--final-repeats N] [--sensitivity K] [--seed S] [--jobs J] [--build DIR] [--only LEVEL,...]" >&2
       exit 2 ;;
  esac
  shift 2
done
tavorin=$build/tavorin levelgen=$build/tavorin_levelgen
if [ -n "$only" ] && ! [[ $only =~ ^[0-9]+(,[0-9]+)*$ ]]; then
  echo "balance: --only takes level numbers separated by commas, such as 2,4,5" >&2
  exit 2
fi
for program in "$tavorin" "$levelgen"; do
  [ -x "$program" ] || { echo "balance: $program is not built" >&2; exit 2; }
done

here=tools/balance
moves=$here/moves.csv
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Plays the table $1 into the log $2 with $3 repeats and seed $4; prints the summary
# line after the words $5.
play() {
  rm -f "$2"
  if ! "$tavorin" --data-dir "$work/data" autoplay --levels 1-140 --repeats "$3" --jobs "$jobs" --seed "$4" \
       --table "$1" --out "$2" >"$work/autoplay.txt" 2>&1; then
    cat "$work/autoplay.txt" >&2
    exit 1
  fi
  echo "$5 $(tail -1 "$work/autoplay.txt")"
  # Plays that crashed, hung or were given up are reported by the tool; show them.
  grep -E 'given up|failed|stopped|crash' "$work/autoplay.txt" >&2 || true
}

# The moves file from a table: one "level,moves" line per level.
take_moves() {
  {
    sed -n '1,2p' "$moves" | grep '^#' || true
    if [ -z "$only" ]; then
      cut -d, -f1,2 "$1"
    else
      # The listed levels' limits from the table, the others' from the moves file.
      cut -d, -f1,2 "$1" | awk -F, -v only=",$only," '
        NR == FNR { proposed[$1] = $2; next }
        /^#/ { next }
        { print $1 "," ((index(only, "," $1 ",") && ($1 in proposed)) ? proposed[$1] : $2) }' - "$moves"
    fi
  } >"$work/moves.csv"
  mv "$work/moves.csv" "$moves"
}

for ((round = 1; round <= rounds; ++round)); do
  "$levelgen" --moves "$moves" --out "$work/levels.csv"
  play "$work/levels.csv" "$work/results.csv" "$repeats" $((seed + round)) "round $round:"
  "$tavorin" balance --results "$work/results.csv" --levels "$work/levels.csv" --chart "$work/chart.svg" \
    --sensitivity "$sensitivity" --write >"$work/balance.txt"
  grep '^balance: [0-9]* of' "$work/balance.txt"
  take_moves "$work/levels.csv"
done

# The final table, played and rated.
"$levelgen" --moves "$moves" --out assets/levels.csv
play assets/levels.csv "$here/AutoplayResult.csv" "$final_repeats" "$seed" "final:"
"$tavorin" balance --results "$here/AutoplayResult.csv" --levels assets/levels.csv --chart "$here/balance-chart.svg" \
  >"$here/balance.txt"
grep '^balance: [0-9]* of' "$here/balance.txt"
never=$(awk -F, '!/True/ { printf "%s ", $1 }' "$here/AutoplayResult.csv")
if [ -n "$never" ]; then echo "never won: $never"; else echo "every level was won at least once"; fi
