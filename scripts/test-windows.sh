#!/usr/bin/env bash
# Builds the core, ravelin-convert.exe and the core's tests for Windows with MinGW-w64, runs the
# tests under Wine, and checks that ravelin-convert.exe converts a folder to the same bytes as
# the Linux build. The window is not part of the Windows build.
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/setup.sh
source "$RAVELIN_ROOT/scripts/setup.sh"

ravelin_install_missing g++-mingw-w64-x86-64 wine64
ravelin_build "$RAVELIN_ROOT/build-win" -DCMAKE_TOOLCHAIN_FILE="$RAVELIN_ROOT/cmake/mingw-w64.cmake"

# Debian keeps Wine's programs out of PATH.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

# A fresh Wine prefix of our own, quiet.
work=$(mktemp -d "${TMPDIR:-/tmp}/ravelin-win.XXXXXX")
trap '"$wineserver" -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Make the prefix once, before tests start in parallel and race to make it.
"$wine" wineboot --init >/dev/null 2>&1 || true
"$wineserver" -w
ctest --test-dir "$RAVELIN_ROOT/build-win" --output-on-failure --parallel "$(nproc)"

# The same folder converted by both builds must give the same bytes.
ravelin_build "$RAVELIN_ROOT/build" >/dev/null
src=$work/src
mkdir -p "$src" "$work/linux" "$work/windows"
lead='one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n'
printf "$lead"'--->>>---\r\n#Fox%%%%24.12.2007 18:05:33%%%%\r\nHello!\r\n---<<<---\r\n#\xcb\xe8\xf1\xe0  24.12.2007 18:06:10 :\r\n\xcf\xf0\xe8\xe2\xe5\xf2\r\n' \
  > "$src/D[i]Chat_hist_fox.txt"
printf "$lead"'--->>>---\n#A\nlf only\nlone\rcr\r\n---<<<---\n---<<<---\nx\x1aafter the end' \
  > "$src/d[I]CHAT_hist_odd.TXT"
printf 'short\r\n' > "$src/D[i]Chat_hist_short.txt"
printf "$lead" > "$src/D[i]Chat_hist_.txt"
for i in $(seq 1 3000); do
  printf -- '--->>>---\r\n#Red Owl%%%%%02d.12.2007 18:%02d:33%%%%\r\nline %d of a long history\r\n' \
    $((i % 28 + 1)) $((i % 60)) "$i"
done > "$src/D[i]Chat_hist_long.txt"

"$RAVELIN_ROOT/build/src/ravelin-convert" "$src" "$work/linux" 2>/dev/null
(cd "$work" && "$wine" "$RAVELIN_ROOT/build-win/src/ravelin-convert.exe" "Z:$src" "Z:$work/windows" \
  2>"$work/windows.err") || { cat "$work/windows.err" >&2; exit 1; }
if diff -r "$work/linux" "$work/windows" >/dev/null && [ "$(ls -A "$work/linux" | wc -l)" -eq 5 ]; then
  echo "1 passed, 0 failed: ravelin-convert.exe under Wine wrote the bytes of the Linux build"
else
  diff -r "$work/linux" "$work/windows" | head >&2 || true
  echo "0 passed, 1 failed: ravelin-convert.exe under Wine wrote other bytes than the Linux build"
  exit 1
fi
