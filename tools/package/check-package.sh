#!/usr/bin/env bash
# ./check package: builds the Debian packages (the game, and the game server where it is
# built), checks them with lintian and the desktop's and systemd's validators, installs
# them with apt into a fresh Debian root (debootstrap), runs the installed game there (its
# version, the level check, a screenshot without a display, and the window under Xvfb)
# and the installed server (an HTTPS answer), then purges them and checks that nothing of
# them is left but the player's own data.
set -euo pipefail
cd "$(dirname "$0")/../.."
HOST_TOOLS=(dpkg-dev lintian desktop-file-utils appstream librsvg2-bin debootstrap xvfb imagemagick openssl curl)
missing=()
for p in "${HOST_TOOLS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

BUILD=build/package
tools/setup.sh "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTAVORIN_TESTS=OFF
rm -f "$BUILD"/tavorin_*.deb "$BUILD"/tavorin-server_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
deb=$(ls "$BUILD"/tavorin_*.deb)
server_deb=$(ls "$BUILD"/tavorin-server_*.deb 2>/dev/null || true)
for d in $deb $server_deb; do
  echo "package: $d ($(du -h "$d" | cut -f1))"
  dpkg-deb -f "$d" Depends | sed 's/^/  depends: /'
  lintian_status=0
  lintian --fail-on error "$d" >"$BUILD/lintian.log" 2>&1 || lintian_status=$?
  grep -v "running with root privileges" "$BUILD/lintian.log" || true
  [ $lintian_status -eq 0 ] || exit 1
done
echo "lintian: no error"

work=$(mktemp -d /tmp/tavorin-package.XXXXXX)
root="$work/root"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  for m in "$root/tmp/.X11-unix" "$root/proc"; do
    mountpoint -q "$m" 2>/dev/null && umount "$m"
  done
  # --one-file-system: nothing still mounted inside the root is ever removed
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

dpkg-deb -x "$deb" "$work/files"
desktop-file-validate "$work"/files/usr/share/applications/*.desktop
appstreamcli validate --no-net "$work"/files/usr/share/metainfo/*.metainfo.xml >/dev/null
echo "desktop entry and metadata: valid"
if [ -n "$server_deb" ]; then
  dpkg-deb -x "$server_deb" "$work/server-files"
  # Verified on this machine's systemd, with the program the package brings.
  sed "s|/usr/bin/tavorin-server|$work/server-files/usr/bin/tavorin-server|" \
    "$work/server-files/lib/systemd/system/tavorin-server.service" >"$work/tavorin-server.service"
  systemd-analyze verify --man=no "$work/tavorin-server.service"
  echo "server's systemd unit: valid"
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "the install into a fresh root needs root (debootstrap, chroot): skipped"
  exit 0
fi
# A fresh Debian root, kept as a tarball between runs.
base="$BUILD/fresh-root.tar"
if [ ! -f "$base" ]; then
  echo "making a fresh Debian root (debootstrap, once)..."
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log"; exit 1; }
  tar -C "$root" -cf "$base" .
else
  mkdir -p "$root" && tar -C "$root" -xf "$base"
fi
mount -t proc proc "$root/proc"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

cp "$deb" "$root/tmp/tavorin.deb"
debs=(/tmp/tavorin.deb)
if [ -n "$server_deb" ]; then cp "$server_deb" "$root/tmp/tavorin-server.deb"; debs+=(/tmp/tavorin-server.deb); fi
in_root apt-get update -qq
DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -qq "${debs[@]}" >"$work/install.log" 2>&1 ||
  { tail -20 "$work/install.log"; exit 1; }
echo "installed with apt into a fresh root: ${debs[*]}"

if [ -n "$server_deb" ]; then
  # The installed server answers over HTTPS with a certificate made here.
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1 \
    -keyout "$root/tmp/key.pem" -out "$root/tmp/cert.pem" >/dev/null 2>&1
  port=$((20000 + RANDOM % 20000))
  in_root tavorin-server --cert /tmp/cert.pem --key /tmp/key.pem --db /tmp/players.db --port "$port" \
    --version-code 7 >"$work/server.log" 2>&1 &
  server_pid=$!
  answer=""
  for _ in $(seq 50); do
    answer=$(curl -s --max-time 2 --cacert "$root/tmp/cert.pem" "https://127.0.0.1:$port/TavorinVersionCode.txt" || true)
    [ -n "$answer" ] && break
    sleep 0.2
  done
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  [ "$answer" = "7" ] || { echo "the installed server answered \"$answer\""; cat "$work/server.log"; exit 1; }
  echo "the installed server answers over HTTPS: version code $answer"
fi

in_root tavorin --version
in_root tavorin validate-levels
in_root tavorin --data-dir /tmp/shot-data screenshot --scene Match3 --level 1 --seconds 1 --out /tmp/shot.png
colours=$(identify -format '%k' "$root/tmp/shot.png")
[ "$colours" -gt 500 ] || { echo "the installed game's screenshot has only $colours colours"; exit 1; }
echo "screenshot from the installed program: $colours colours"

# The window, as a player starts it from the menu: the desktop entry's Exec line.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 540x960x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 display <&3 || { echo "Xvfb did not start"; exit 1; }
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
exec_line=$(sed -n 's/^Exec=//p' "$root"/usr/share/applications/*.desktop)
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY=":$display" \
  XDG_DATA_HOME=/tmp/player-data $exec_line >"$work/game.log" 2>&1 &
game_pid=$!
sleep 6
import -display ":$display" -window root "$work/window.png"
kill "$game_pid" 2>/dev/null || true
wait "$game_pid" 2>/dev/null || true
colours=$(identify -format '%k' "$work/window.png")
[ "$colours" -gt 500 ] || { echo "the game's window shows only $colours colours"; cat "$work/game.log"; exit 1; }
mkdir -p "$BUILD/screenshots" && cp "$work/window.png" "$BUILD/screenshots/installed-window.png"
echo "the installed game's window under Xvfb: $colours colours ($BUILD/screenshots/installed-window.png)"

# Purged, nothing of the package stays; the player's own data does.
packages=(tavorin)
[ -n "$server_deb" ] && packages+=(tavorin-server)
: >"$work/files.list"
for p in "${packages[@]}"; do in_root dpkg -L "$p" >>"$work/files.list"; done
DEBIAN_FRONTEND=noninteractive in_root apt-get purge -y -qq "${packages[@]}" >/dev/null 2>&1
left=0
while read -r f; do
  if [ -e "$root$f" ] && [ ! -d "$root$f" ]; then echo "left behind: $f"; left=1; fi
done <"$work/files.list"
[ -d "$root/usr/share/tavorin" ] && { echo "left behind: /usr/share/tavorin/"; left=1; }
[ $left -eq 0 ] || exit 1
[ -d "$root/tmp/player-data/tavorin" ] || { echo "the player's data was not where it belongs"; exit 1; }
echo "purged: no file of the package left, the player's data kept"
