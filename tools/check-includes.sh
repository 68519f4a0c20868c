#!/usr/bin/env bash
# Checks the include rules of src/ (docs/architecture.md):
#   - platform/ includes nothing of the game;
#   - no layer includes one above it: platform < the game's subsystems < scenes < app;
#   - board/ reaches only the level module (level/) and the runtime beside itself;
#   - SDL, SQLite, Cairo, Pango, librsvg, fontconfig, curl and Detour headers appear
#     only in platform/.
# Prints every broken rule as FILE:LINE: why, and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/../src"

# The layer of a top folder of src/.
layer() {
  case "$1" in
    platform) echo 0 ;;
    scenes) echo 2 ;;
    app) echo 3 ;;
    *) echo 1 ;;  # the game's subsystems: board, level, autoplay, progress, ...
  esac
}

faults=0
fault() {
  echo "$1: $2"
  faults=$((faults + 1))
}

while IFS= read -r -d '' file; do
  from=${file%%/*}
  from_layer=$(layer "$from")
  lineno=0
  while IFS= read -r line; do
    lineno=$((lineno + 1))
    [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
    quote=${BASH_REMATCH[1]}
    header=${BASH_REMATCH[2]}
    where="src/$file:$lineno"
    if [ "$quote" = "<" ]; then
      if [ "$from" != platform ] &&
        [[ $header =~ ^(SDL2?/|SDL[_.]|sqlite3|cairo|pango|librsvg/|fontconfig/|curl/|Detour|DetourNav|Recast|recastnavigation/) ]]; then
        fault "$where" "<$header> belongs behind platform/"
      fi
      continue
    fi
    [[ $header == */* ]] || continue
    to=${header%%/*}
    [ -d "$to" ] || continue
    [ "$to" = "$from" ] && continue
    to_layer=$(layer "$to")
    if [ "$from" = platform ]; then
      fault "$where" "platform/ includes the game's \"$header\""
    elif [ "$to_layer" -gt "$from_layer" ]; then
      fault "$where" "$from/ includes \"$header\" from a layer above it"
    elif [ "$from" = board ] && [ "$to" != level ] && [ "$to" != platform ]; then
      fault "$where" "board/ includes \"$header\": only level/ and platform/ are beside the board"
    fi
  done <"$file"
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort | tr '\n' '\0')

if [ "$faults" -gt 0 ]; then
  echo "check-includes: $faults include(s) break the layer rules"
  exit 1
fi
echo "check-includes: the layers hold"
