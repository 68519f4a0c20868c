#!/usr/bin/env bash
# Installs the Debian packages Tavorin needs when they are missing, then
# configures and builds one build tree.  Used by ./play and ./check.
#   tools/setup.sh BUILD_DIR CMAKE_ARGS...
#   tools/setup.sh --also PACKAGE...   installs those too (for one ./check subcommand)
# TAVORIN_JOBS caps the parallel compile and test jobs (default: the cores).
set -euo pipefail

PACKAGES=(
  cmake ninja-build pkg-config g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev nlohmann-json3-dev libcli11-dev libfmt-dev
  libsdl2-dev libsdl2-mixer-dev libcairo2-dev libpango1.0-dev librsvg2-dev
  libcurl4-openssl-dev librecast-dev libcpp-httplib-dev libssl-dev openssl fonts-noto-core parallel
  xvfb xdotool x11-apps imagemagick
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

build() {
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    echo "Configuring $dir"
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  elif [ $# -gt 0 ]; then
    # An existing tree takes options added since it was made (./check's -Werror).
    cmake -S . -B "$dir" "$@" >/dev/null
  fi
  if [ -t 1 ]; then
    # On a terminal the build tool shows its own progress on one line.
    cmake --build "$dir" -- -j"${TAVORIN_JOBS:-$(nproc)}"
  else
    # Elsewhere one line per tenth of the build; warnings and errors stay.
    cmake --build "$dir" -- -j"${TAVORIN_JOBS:-$(nproc)}" | awk -v dir="$dir" '
      /^\[[0-9]+\/[0-9]+\]/ {
        split(substr($1, 2), n, "/")
        tenth = int(10 * n[1] / n[2])
        if (tenth > shown) { shown = tenth; printf "Building %s: %d of %d steps\n", dir, n[1], n[2]; fflush() }
        next
      }
      { print; fflush() }'
  fi
}

cd "$(dirname "$0")/.."
if [ "${1:-}" = "--also" ]; then
  shift
  PACKAGES+=("$@")
  set --
fi
install_missing
if [ $# -gt 0 ]; then build "$@"; fi
