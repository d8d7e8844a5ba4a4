#!/usr/bin/env bash
# Tests the Debian package made by scripts/package.sh in a clean Debian 12 root: installs it
# with apt, runs both programs and a conversion, removes it with --purge and checks that no
# file of the package is left and nothing else has changed. Run as root; takes a few minutes,
# more the first time (debootstrap, downloads): the clean root is kept as a tarball and the
# downloaded packages in build-pkg/.
#   scripts/test-package.sh [PACKAGE.deb]
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/setup.sh
source "$RAVELIN_ROOT/scripts/setup.sh"

[ "$(id -u)" -eq 0 ] || { echo "test-package.sh: run as root (it uses chroot)" >&2; exit 2; }
ravelin_install_missing debootstrap
out=$RAVELIN_ROOT/build-pkg
deb=${1:-$(ls "$out"/ravelin_*_amd64.deb 2>/dev/null | tail -n 1)}
[ -f "$deb" ] || { echo "test-package.sh: no package; run scripts/package.sh first" >&2; exit 2; }
mirror=${RAVELIN_DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache=$out/bookworm-minbase.tar.gz

work=$(mktemp -d "${TMPDIR:-/tmp}/ravelin-root.XXXXXX")
root=$work/root
cleanup() {
  for mount in "$root/var/cache/apt/archives" "$root/dev" "$root/proc"; do
    if mountpoint -q "$mount"; then umount -l "$mount"; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$root"
if [ -f "$cache" ]; then
  tar -xzf "$cache" -C "$root"
else
  echo "Making a minimal Debian 12 root (once; kept in $cache)" >&2
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
  cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb ${mirror%/debian}/debian-security bookworm-security main
SOURCES
  rm -rf "$root"/var/cache/apt/archives/*.deb
  tar -czf "$cache.part" -C "$root" . && mv "$cache.part" "$cache"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
# Downloaded packages are kept for the next run.
mkdir -p "$out/apt-archives/partial"
mount --bind "$out/apt-archives" "$root/var/cache/apt/archives"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@"; }

# Every file and folder of the root, but for what apt, dpkg and the kernel change by themselves.
files() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./sys -o -path ./tmp \
    -o -path ./run -o -path ./var/lib/apt -o -path ./var/cache -o -path ./var/log \
    -o -path ./var/lib/dpkg \) -prune -o -print | sort)
}

# From here on each step's status is checked, not fatal.
set +e
# shellcheck source=scripts/checks.sh
source "$RAVELIN_ROOT/scripts/checks.sh"

cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root apt-get install -y -qq "/tmp/$(basename "$deb")" >"$work/install.log" 2>&1
check "apt-get install" 0 "$?"
[ "$passed" -eq 1 ] || { tail -n 20 "$work/install.log"; exit 1; }
files >"$work/installed.txt"
in_root dpkg-query -L ravelin | sort >"$work/package.txt"

version=$(dpkg-deb -f "$deb" Version)
licence=$'Copyright (c) 2026 the Ravelin developers\nMIT License'
check "ravelin-convert --version" "ravelin-convert $version"$'\n'"$licence" \
  "$(in_root ravelin-convert --version)"
check "ravelin --version" "ravelin $version"$'\n'"$licence" "$(in_root ravelin --version)"
check "libraries found" "" "$(in_root ldd /usr/bin/ravelin | grep 'not found' || true)"
# The window opens (offscreen) and waits for its user until the timeout ends it.
in_root timeout 5 ravelin -platform offscreen >/dev/null 2>&1
check "the window starts" 124 "$?"
check "man page" "ravelin-convert.1.gz ravelin.1.gz" "$(cd "$root/usr/share/man/man1" && echo ravelin*)"

# A conversion: CP1251 text, a header in each direction, bytes checked.
mkdir -p "$root/tmp/history" "$root/tmp/qip"
printf '1\r\n2\r\n3\r\n4\r\n5\r\n--->>>---\r\n#Fox%%%%24.12.2007 18:05:33%%%%\r\nHello!\r\n---<<<---\r\n#\xcb\xe8\xf1\xe0%%%%24.12.2007 18:06:10%%%%\r\n\xcf\xf0\xe8\xe2\xe5\xf2\r\n' \
  >"$root/tmp/history/D[i]Chat_hist_fox.txt"
in_root ravelin-convert /tmp/history /tmp/qip 2>"$work/convert.err"
check "conversion" "0 Converted 1 of 1 history file." "$? $(cat "$work/convert.err")"
check "converted bytes" \
  "$(printf -- '-------------------------------------->-\r\nFox (18:05:33 24/12/2007)\r\nHello!\r\n--------------------------------------<-\r\n\xcb\xe8\xf1\xe0 (18:06:10 24/12/2007)\r\n\xcf\xf0\xe8\xe2\xe5\xf2\r\n' | od -An -tx1)" \
  "$(od -An -tx1 "$root/tmp/qip/fox.txt" 2>&1)"

in_root apt-get remove --purge -y -qq ravelin >"$work/remove.log" 2>&1
check "apt-get remove --purge" 0 "$?"
check "package gone" "" "$(in_root dpkg-query -W -f='${Status}' ravelin 2>/dev/null || true)"
files >"$work/removed.txt"
# What went is exactly the package's own files and folders; nothing came.
comm -23 "$work/installed.txt" "$work/removed.txt" | sed 's|^\.||' >"$work/went.txt"
check "nothing new after removal" "" "$(comm -13 "$work/installed.txt" "$work/removed.txt")"
check "no file of the package left" "" \
  "$(while read -r path; do [ -e "$root$path" ] && [ ! -d "$root$path" ] && echo "$path"; done \
    <"$work/package.txt")"
# Triggers of other packages keep the icon theme's cache: it may go with the last icon.
check "only the package's files went" "" \
  "$(comm -23 "$work/went.txt" "$work/package.txt" | grep -v '/icon-theme\.cache$')"
echo "removed with the package: $(wc -l <"$work/went.txt") files and folders"

finish
