#!/usr/bin/env bash
# Remakes doc/screenshot.png: starts the window under Xvfb with openbox, fills in a small folder
# of made-up histories, presses "Просмотртеть список" and then "Преобразовать логи" as a user
# would, and saves the window with its frame.
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/setup.sh
source "$RAVELIN_ROOT/scripts/setup.sh"
# shellcheck source=scripts/xvfb.sh
source "$RAVELIN_ROOT/scripts/xvfb.sh"

ravelin_install_missing xvfb openbox xdotool imagemagick x11-utils
ravelin_build "$RAVELIN_ROOT/build" >/dev/null

# The folders show in the window: short, fixed names.
demo=/tmp/ravelin-demo
rm -rf "$demo"
mkdir -p "$demo/DiChat" "$demo/QIP/History"
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$demo"' EXIT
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

ravelin_start_xvfb 1024x600x24
openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
LANG=C.UTF-8 "$RAVELIN_ROOT/build/src/ravelin" >"$demo/ravelin.log" 2>&1 &
pids+=($!)
# The main window is the one of that title that is on the screen (Qt keeps hidden ones too).
window=
for _ in $(seq 100); do
  for id in $(xdotool search --name '^Ravelin$' 2>/dev/null || true); do
    if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      window=$id
    fi
  done
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "screenshot.sh: the window did not appear" >&2; exit 1; }
xdotool windowactivate --sync "$window"
sleep 0.5

# The focus starts in the list; the tab order is list, convert, source, destination, list button.
xdotool key --window "$window" --delay 50 Tab Tab ctrl+a
xdotool type --window "$window" --delay 5 "$demo/DiChat"
xdotool key --window "$window" --delay 50 Tab ctrl+a
xdotool type --window "$window" --delay 5 "$demo/QIP/History"
xdotool key --window "$window" --delay 50 Tab space
sleep 0.5
xdotool key --window "$window" --delay 50 shift+Tab shift+Tab shift+Tab space
sleep 1
[ "$(ls "$demo/QIP/History" | wc -l)" -eq 6 ] ||
  { echo "screenshot.sh: the conversion did not write the six files" >&2; exit 1; }
# The focus goes back to the list, away from the button just pressed.
xdotool key --window "$window" shift+Tab
sleep 0.3

frame=$(xwininfo -tree -id "$window" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
import -window "${frame:-$window}" "$RAVELIN_ROOT/doc/screenshot.png"
identify "$RAVELIN_ROOT/doc/screenshot.png"
