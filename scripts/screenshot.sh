#!/usr/bin/env bash
# screenshot.sh [PERCENT]: remakes doc/screenshot.png, or at a display scale of PERCENT (as 150)
# doc/screenshot-PERCENT-qt.png and doc/screenshot-PERCENT-windows.png. Starts the window under
# Xvfb with openbox (the Windows build's under Wine, at the DPI of that scale, in a Wine prefix
# of its own, its frame drawn by Wine), fills in a small folder of made-up histories, presses
# "Просмотртеть список" and then "Преобразовать логи" as a user would, and saves the window
# with its frame.
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/setup.sh
source "$RAVELIN_ROOT/scripts/setup.sh"
# shellcheck source=scripts/xvfb.sh
source "$RAVELIN_ROOT/scripts/xvfb.sh"

percent=${1:-100}
case $percent in
  100 | 125 | 150 | 175 | 200) ;;
  *) echo "usage: screenshot.sh [100|125|150|175|200]" >&2; exit 2 ;;
esac
ravelin_install_missing xvfb openbox xdotool imagemagick x11-utils
ravelin_build "$RAVELIN_ROOT/build" >/dev/null
if [ "$percent" != 100 ]; then
  ravelin_install_missing g++-mingw-w64-x86-64 wine64 fonts-wine
  ravelin_build "$RAVELIN_ROOT/build-win" \
    -DCMAKE_TOOLCHAIN_FILE="$RAVELIN_ROOT/cmake/mingw-w64.cmake" >/dev/null
fi

# The folders show in the window: short, fixed names.
demo=/tmp/ravelin-demo
rm -rf "$demo"
mkdir -p "$demo/DiChat" "$demo/QIP/History"
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
trap 'kill "${pids[@]}" 2>/dev/null || true; [ "$percent" = 100 ] || WINEPREFIX="$demo/prefix" "$wineserver" -k 2>/dev/null; rm -rf "$demo"' EXIT
pids=()
# Five leading lines, then messages in both directions; the text is CP1251, as DiChat wrote it.
make_history() {  # make_history NAME MESSAGE...
  local name=$1
  shift
  {
    printf 'DiChat\r\nhistory\r\nof\r\n%s\r\n\r\n' "$name"
    local minute=5
    for message in "$@"; do
      printf -- '--->>>---\r\n#%s%%%%24.12.2007 18:%02d:33%%%%\r\n' "$name" "$minute"
      printf '%s\r\n' "$message" | iconv -f UTF-8 -t CP1251
      printf -- '---<<<---\r\n#Tarvik%%%%24.12.2007 18:%02d:10%%%%\r\nOK\r\n' $((minute + 1))
      minute=$((minute + 2))
    done
  } >"$demo/DiChat/D[i]Chat_hist_$name.txt"
}
make_history Fox "Привет!" "С наступающим!"
make_history Marina "Завтра в шесть?"
make_history Red_Owl "Hello from the forest"
make_history Sergey "Логи пришли?" "Спасибо"
make_history Vika "Смотри фото"
make_history Yuri "Как дела?"

ravelin_start_xvfb "$((1024 * percent / 100))x$((600 * percent / 100))x24"
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# find_window: the id of the window titled Ravelin that is on the screen (Qt keeps hidden ones
# too), once there is one.
find_window() {
  local window='' id
  for _ in $(seq 300); do
    for id in $(xdotool search --name '^Ravelin$' 2>/dev/null || true); do
      if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        window=$id
      fi
    done
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "screenshot.sh: the window did not appear" >&2; exit 1; }
  echo "$window"
}

# shoot WINDOW SOURCE DESTINATION OUTPUT: lists and converts SOURCE into DESTINATION, whose
# files are in FILES (a folder of this system), and saves the window to OUTPUT.
shoot() {
  local window=$1 source=$2 destination=$3 files=$4 output=$5
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  sleep 0.5
  # The focus starts in the list; the tab order is list, convert, source, destination, list
  # button.
  xdotool key --window "$window" --delay 50 Tab Tab ctrl+a
  xdotool type --window "$window" --delay 5 "$source"
  xdotool key --window "$window" --delay 50 Tab ctrl+a
  xdotool type --window "$window" --delay 5 "$destination"
  xdotool key --window "$window" --delay 50 Tab space
  sleep 0.5
  xdotool key --window "$window" --delay 50 shift+Tab shift+Tab shift+Tab space
  for _ in $(seq 100); do
    [ "$(ls "$files" | wc -l)" -eq 6 ] && break
    sleep 0.1
  done
  [ "$(ls "$files" | wc -l)" -eq 6 ] ||
    { echo "screenshot.sh: the conversion did not write the six files" >&2; exit 1; }
  # The focus goes back to the list, away from the button just pressed.
  xdotool key --window "$window" shift+Tab
  sleep 0.5
  local frame
  frame=$(xwininfo -tree -id "$window" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  if [ -z "$frame" ] || xwininfo -id "$frame" | grep -q '(the root window)'; then
    frame=$window
  fi
  import -window "$frame" "$output"
  identify "$output"
}

if [ "$percent" = 100 ]; then
  LANG=C.UTF-8 "$RAVELIN_ROOT/build/src/ravelin" >"$demo/ravelin.log" 2>&1 &
  pids+=($!)
  shoot "$(find_window)" "$demo/DiChat" "$demo/QIP/History" "$demo/QIP/History" \
    "$RAVELIN_ROOT/doc/screenshot.png"
  exit 0
fi

# Qt scales the whole window itself.
scale=$(awk "BEGIN { print $percent / 100 }")
QT_SCALE_FACTOR=$scale LANG=C.UTF-8 "$RAVELIN_ROOT/build/src/ravelin" >"$demo/ravelin.log" 2>&1 &
pids+=($!)
window=$(find_window)
shoot "$window" "$demo/DiChat" "$demo/QIP/History" "$demo/QIP/History" \
  "$RAVELIN_ROOT/doc/screenshot-$percent-qt.png"
kill "$!" 2>/dev/null || true
xdotool windowclose "$window" 2>/dev/null || true

# The Windows build, at the DPI of the scale, in a prefix of its own; Wine draws the frame and
# the title bar itself, as Windows does, and openbox leaves the window alone.
rm -rf "$demo/QIP/History"/*
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX=$demo/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
"$wine" wineboot --init >/dev/null 2>&1 || true
"$wineserver" -w
cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
  /d "$((96 * percent / 100))" /f >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
(cd "$demo" && LANG=C.UTF-8 "$wine" "$RAVELIN_ROOT/build-win/src/ravelin.exe" \
  >"$demo/ravelin-windows.log" 2>&1) &
pids+=($!)
shoot "$(find_window)" "Z:${demo//\//\\}\\DiChat" "Z:${demo//\//\\}\\QIP\\History" "$demo/QIP/History" \
  "$RAVELIN_ROOT/doc/screenshot-$percent-windows.png"
