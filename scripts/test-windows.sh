#!/usr/bin/env bash
# Builds ravelin.exe, ravelin-convert.exe and their tests for Windows with MinGW-w64, runs the
# tests under Wine on a virtual X display, checks what the programs import, and checks that both
# programs convert a folder to the same bytes as the Linux build: ravelin-convert.exe from its
# command line, ravelin.exe by pressing the buttons of its window.
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/setup.sh
source "$RAVELIN_ROOT/scripts/setup.sh"
# shellcheck source=scripts/xvfb.sh
source "$RAVELIN_ROOT/scripts/xvfb.sh"
# shellcheck source=scripts/checks.sh
source "$RAVELIN_ROOT/scripts/checks.sh"

# fonts-wine: the fonts a Windows system has (MS Sans Serif, Tahoma, Marlett for the title
# buttons), without which Wine draws with whatever fontconfig finds.
ravelin_install_missing g++-mingw-w64-x86-64 wine64 fonts-wine xvfb xauth
ravelin_build "$RAVELIN_ROOT/build-win" -DCMAKE_TOOLCHAIN_FILE="$RAVELIN_ROOT/cmake/mingw-w64.cmake"

# Debian keeps Wine's programs out of PATH.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

# A fresh Wine prefix of our own, quiet, on an X display of our own.
work=$(mktemp -d "${TMPDIR:-/tmp}/ravelin-win.XXXXXX")
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
ravelin_start_xvfb 1024x768x24
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Make the prefix once, before tests start in parallel and race to make it.
"$wine" wineboot --init >/dev/null 2>&1 || true
"$wineserver" -w
# Debian's Wine finds its own fonts only in the prefix's font folder.
cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
# One wineserver for the whole run: left to itself it ends a few seconds after its last program,
# and a program starting just then can find it gone.
"$wineserver" -p
ctest --test-dir "$RAVELIN_ROOT/build-win" --output-on-failure --parallel "$(nproc)"

# One small executable each, importing nothing but the system's own libraries.
only_system_dlls() {
  local dlls
  dlls=$(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\tDLL Name: //p' | tr 'a-z' 'A-Z')
  ! grep -qvxE 'KERNEL32.DLL|USER32.DLL|GDI32.DLL|COMCTL32.DLL|MSVCRT.DLL|ADVAPI32.DLL' <<<"$dlls"
}
gui_subsystem() {
  local headers
  headers=$(x86_64-w64-mingw32-objdump -p "$1")
  grep -q 'Subsystem.*(Windows GUI)' <<<"$headers"
}
for exe in ravelin.exe ravelin-convert.exe; do
  check_that "$exe imports only system DLLs" only_system_dlls "$RAVELIN_ROOT/build-win/src/$exe"
done
check_that "ravelin.exe is a GUI program" gui_subsystem "$RAVELIN_ROOT/build-win/src/ravelin.exe"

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
same_bytes() {  # same_bytes FOLDER: what a Windows program wrote there is what Linux wrote
  if diff -r "$work/linux" "$1" >/dev/null && [ "$(ls -A "$work/linux" | wc -l)" -eq 5 ]; then
    return 0
  fi
  diff -r "$work/linux" "$1" | head >&2 || true
  return 1
}
mkdir -p "$work/window"
wine_run() { "$RAVELIN_ROOT/cmake/wine-run.sh" "$wine" "$@"; }
(cd "$work" && wine_run "$RAVELIN_ROOT/build-win/src/ravelin-convert.exe" "Z:$src" "Z:$work/windows" \
  2>"$work/windows.err") || cat "$work/windows.err" >&2
check_that "ravelin-convert.exe under Wine writes the bytes of the Linux build" same_bytes "$work/windows"
# The window: fields typed, "Преобразовать логи" pressed, the window closed; it ends with 0.
window_code=0
(cd "$work" && wine_run "$RAVELIN_ROOT/build-win/tests/ravelin_press_buttons.exe" \
  "$(cd "$RAVELIN_ROOT/build-win/src" && pwd | sed 's|^|Z:|')/ravelin.exe" "Z:$src" "Z:$work/window" \
  >"$work/window.out" 2>&1) || window_code=$?
[ "$window_code" -eq 0 ] || cat "$work/window.out" >&2
check_that "ravelin.exe under Wine ends with 0 once its window is closed" test "$window_code" -eq 0
check_that "ravelin.exe under Wine, its buttons pressed, converts all 5 histories" \
  grep -qx $'5 5\r\\?' "$work/window.out"
check_that "ravelin.exe under Wine writes the bytes of the Linux build" same_bytes "$work/window"

echo "The Windows programs' imports and their output:"
finish
