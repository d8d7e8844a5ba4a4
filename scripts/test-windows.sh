#!/usr/bin/env bash
# Builds ravelin.exe, ravelin-convert.exe and their tests for Windows with MinGW-w64, runs the
# tests under Wine on a virtual X display, checks what the programs import, and checks that both
# programs convert a folder to the same bytes as the Linux build: ravelin-convert.exe from its
# command line, ravelin.exe by pressing the buttons of its window. The tests and the checks run
# twice: under ANSI code page 1252 (an English Windows, no Cyrillic) and 1251 (a Russian one),
# with histories named in Cyrillic, Greek, Japanese and an emoji, which no single code page holds.
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/setup.sh
source "$RAVELIN_ROOT/scripts/setup.sh"
# shellcheck source=scripts/xvfb.sh
source "$RAVELIN_ROOT/scripts/xvfb.sh"
# shellcheck source=scripts/checks.sh
source "$RAVELIN_ROOT/scripts/checks.sh"
# shellcheck source=scripts/wine.sh
source "$RAVELIN_ROOT/scripts/wine.sh"

# fonts-wine: the fonts a Windows system has (MS Sans Serif, Tahoma, Marlett for the title
# buttons), without which Wine draws with whatever fontconfig finds.
# locales: the sources of ru_RU, for the Russian code page.
ravelin_install_missing g++-mingw-w64-x86-64 wine64 fonts-wine xvfb xauth locales
ravelin_build "$RAVELIN_ROOT/build-win" -DCMAKE_TOOLCHAIN_FILE="$RAVELIN_ROOT/cmake/mingw-w64.cmake"

# A fresh Wine prefix of our own, quiet, on an X display of our own.
work=$(mktemp -d "${TMPDIR:-/tmp}/ravelin-win.XXXXXX")
cleanup() {
  "${wineserver:-true}" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
# Large enough for the window at 192 dpi (twice its designed size) with its frame.
ravelin_start_xvfb 1920x1080x24
ravelin_start_wine "$work"

# Wine takes the ANSI code page from the Unix locale: C.UTF-8 gives 1252, ru_RU.UTF-8 1251. The
# Russian locale is made into a folder of the run's own, so that the system is left as it is.
# File names on Linux are UTF-8 under both.
mkdir "$work/locales"
localedef -i ru_RU -f UTF-8 "$work/locales/ru_RU.UTF-8" >/dev/null 2>&1 || true
in_code_page() {  # in_code_page COMMAND...: COMMAND with Wine's ANSI code page $code_page
  case $code_page in
    1252) env LC_ALL=C.UTF-8 "$@" ;;
    1251) env LOCPATH="$work/locales" LC_ALL=ru_RU.UTF-8 "$@" ;;
  esac
}
wine_run() { in_code_page "$RAVELIN_ROOT/cmake/wine-run.sh" "$wine" "$@"; }
for code_page in 1252 1251; do
  # As Wine writes it into the registry for the program it starts.
  (cd "$work" && wine_run reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v ACP \
    >"$work/acp.out" 2>&1) || true
  check "Wine runs programs with ANSI code page $code_page" "$code_page" \
    "$(tr -d '\r' <"$work/acp.out" | sed -n 's/^ *ACP *REG_SZ *//p')"
  in_code_page ctest --test-dir "$RAVELIN_ROOT/build-win" --output-on-failure --parallel "$(nproc)"
done

# One small executable each, importing nothing but the system's own libraries.
only_system_dlls() {
  local dlls
  dlls=$(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\tDLL Name: //p' | tr 'a-z' 'A-Z')
  ! grep -qvxE 'KERNEL32.DLL|USER32.DLL|GDI32.DLL|COMCTL32.DLL|MSVCRT.DLL|ADVAPI32.DLL|OLE32.DLL|SHELL32.DLL' <<<"$dlls"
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

# The same folder converted by both builds must give the same bytes. The folders and the names
# are in scripts no single code page holds; the histories' bytes are CP1251 and UTF-8.
ravelin_build "$RAVELIN_ROOT/build" >/dev/null
src="$work/Откуда Ελ 日本"
mkdir -p "$src" "$work/linux"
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
for name in Вика Ελένη 日本語 😀; do
  printf "$lead"'--->>>---\r\n#\xc2\xe8\xea\xe0%%%%24.12.2007 18:05:33%%%%\r\n%s, привет\r\n' "$name" \
    > "$src/D[i]Chat_hist_$name.txt"
done
# As NTFS lists them: upper-cased UTF-16.
listed=$'D[i]Chat_hist_.txt\nD[i]Chat_hist_fox.txt\nD[i]Chat_hist_long.txt\nd[I]CHAT_hist_odd.TXT
D[i]Chat_hist_short.txt\nD[i]Chat_hist_Ελένη.txt\nD[i]Chat_hist_Вика.txt\nD[i]Chat_hist_日本語.txt
D[i]Chat_hist_😀.txt'

"$RAVELIN_ROOT/build/src/ravelin-convert" "$src" "$work/linux" 2>/dev/null
same_bytes() {  # same_bytes FOLDER: what a Windows program wrote there is what Linux wrote
  if diff -r "$work/linux" "$1" >/dev/null && [ "$(ls -A "$work/linux" | wc -l)" -eq 9 ]; then
    return 0
  fi
  diff -r "$work/linux" "$1" | head >&2 || true
  return 1
}

# Both programs under one code page: converting, listing, and naming the files that failed.
check_programs() {
  local cp=$code_page out="$work/Куда $code_page 😀" code
  mkdir -p "$out/windows" "$out/window" "$out/failed"
  (cd "$work" && wine_run "$RAVELIN_ROOT/build-win/src/ravelin-convert.exe" "Z:$src" \
    "Z:$out/windows" 2>"$out/windows.err") || cat "$out/windows.err" >&2
  check_that "ravelin-convert.exe under code page $cp writes the bytes of the Linux build" \
    same_bytes "$out/windows"
  (cd "$work" && wine_run "$RAVELIN_ROOT/build-win/src/ravelin-convert.exe" --list "Z:$src" \
    >"$out/list.out") || true
  check "ravelin-convert.exe --list under code page $cp gives every name whole, in NTFS order" \
    "$listed" "$(cat "$out/list.out")"

  # A folder named like a history, and a folder where an output goes: both refused, each
  # named as the user typed its folder, in UTF-8 on a file.
  # An output named as Windows names a device fails as such.
  local failing="$work/Ошибки $cp Ελ"
  mkdir -p "$failing/D[i]Chat_hist_Вика.txt" "$out/failed/日本語.txt"
  printf "$lead" > "$failing/D[i]Chat_hist_日本語.txt"
  printf "$lead" > "$failing/D[i]Chat_hist_aux.txt"
  code=0
  (cd "$work" && wine_run "$RAVELIN_ROOT/build-win/src/ravelin-convert.exe" -k "Z:$failing" \
    "Z:$out/failed" 2>"$out/failed.err") || code=$?
  # Wine takes the user's UI language from the same locale: English under 1252, Russian under
  # 1251, in which the command speaks; the original's failure texts stay as they are.
  local reserved="a name Windows reserves" summary="Converted 0 of 3 history files, 3 failed."
  local usage="Usage:"
  if [ "$cp" = 1251 ]; then
    reserved="такое имя Windows оставляет за устройством"
    summary="Преобразовано 0 из 3 файлов истории, ошибок: 3."
    usage="Использование:"
  fi
  check "ravelin-convert.exe under code page $cp names the files that failed" \
    "1 ravelin-convert: Z:$out/failed/aux.txt: Invalid filename. ($reserved)
ravelin-convert: Z:$failing/D[i]Chat_hist_Вика.txt: File access denied.
ravelin-convert: Z:$out/failed/日本語.txt: File access denied.
$summary" "$code $(tr -d '\r' <"$out/failed.err")"
  (cd "$work" && wine_run "$RAVELIN_ROOT/build-win/src/ravelin-convert.exe" '/?' \
    >"$out/help.out") || true
  check "ravelin-convert.exe /? under code page $cp prints the help, Ctrl-C in it" "$usage yes" \
    "$(head -n 1 "$out/help.out" | cut -d ' ' -f 1) $(grep -q 'Ctrl-C' "$out/help.out" && echo yes)"
  (cd "$work" && wine_run "$RAVELIN_ROOT/build-win/src/ravelin-convert.exe" --lang=en '/?' \
    >"$out/help.out") || true
  check "ravelin-convert.exe --lang=en under code page $cp speaks English" "Usage:" \
    "$(head -n 1 "$out/help.out" | cut -d ' ' -f 1)"

  # The window: fields typed, "Преобразовать логи" pressed, the window closed; it ends with 0.
  code=0
  (cd "$work" && wine_run "$RAVELIN_ROOT/build-win/tests/ravelin_press_buttons.exe" \
    "$(cd "$RAVELIN_ROOT/build-win/src" && pwd | sed 's|^|Z:|')/ravelin.exe" "Z:$src" \
    "Z:$out/window" >"$out/window.out" 2>&1) || code=$?
  [ "$code" -eq 0 ] || cat "$out/window.out" >&2
  check_that "ravelin.exe under code page $cp ends with 0 once its window is closed" \
    test "$code" -eq 0
  check_that "ravelin.exe under code page $cp, its buttons pressed, converts all 9 histories" \
    grep -qx $'9 9\r\\?' "$out/window.out"
  check_that "ravelin.exe under code page $cp writes the bytes of the Linux build" \
    same_bytes "$out/window"
}
for code_page in 1252 1251; do
  check_programs
done

echo "The Windows programs' imports and their output, under code pages 1252 and 1251:"
finish
