#!/usr/bin/env bash
# The window program's own options: --help and --version print and exit 0 without a display;
# ravelin-convert gives the same version text.
set -u
ravelin=${RAVELIN:?set RAVELIN to the ravelin binary}
convert=${RAVELIN_CONVERT:?set RAVELIN_CONVERT to the ravelin-convert binary}
version=${RAVELIN_VERSION:?set RAVELIN_VERSION to the project version}
# shellcheck source=../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# No display and no Qt platform: the answer must come before Qt starts.
run() {  # run ARGS...: sets status, and $work/out and $work/err
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$ravelin" "$@" \
    >"$work/out" 2>"$work/err"
  status=$?
}

version_text="ravelin $version"$'\nCopyright (c) 2026 the Ravelin developers\nMIT License'
for args in "--version" "-platform xcb --version" "--version --help"; do
  # shellcheck disable=SC2086
  run $args
  check "version [$args]" "0|$version_text|" "$status|$(cat "$work/out")|$(cat "$work/err")"
done
check "convert's version" "ravelin-convert ${version_text#ravelin }" "$("$convert" --version)"

for args in "--help" "-h" "--help --version" "-style fusion --help"; do
  # shellcheck disable=SC2086
  run $args
  check "help [$args]" "0|Usage: ravelin [--help | --version]|  --help|  --version|" \
    "$status|$(head -n 1 "$work/out")|$(grep -o -- '^  --help' "$work/out")|$(grep -o -- '^  --version' "$work/out")|$(cat "$work/err")"
done

# A version that cannot be written is a failure.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$ravelin" --version >/dev/full 2>/dev/null
check "version to a full device" 1 "$?"

# Asked to stop from outside (a session logging out), the window ends at once, by the signal:
# sent once the program catches it, so that its own way of ending is what is checked.
set -m  # with job control on, a command started with & does not ignore SIGINT
for signal in TERM INT HUP; do
  QT_QPA_PLATFORM=offscreen "$ravelin" >/dev/null 2>&1 &
  pid=$!
  wait_until "$pid" catching "$pid" "$signal" && kill -s "$signal" "$pid"
  wait "$pid" 2>/dev/null
  status=$?
  check "window stopped by SIG$signal" "$((128 + $(kill -l "$signal")))" "$status"
done
# Started with no standard streams at all (as some launchers start a desktop program), it
# still runs until it is asked to stop.
QT_QPA_PLATFORM=offscreen "$ravelin" <&- >&- 2>&- &
pid=$!
wait_until "$pid" catching "$pid" TERM && kill -s TERM "$pid"
wait "$pid" 2>/dev/null
status=$?
check "window with no standard streams" "$((128 + $(kill -l TERM)))" "$status"
set +m

finish
