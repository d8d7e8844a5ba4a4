# shellcheck shell=bash
# Sourced by the scripts that need an X display of their own: screenshot.sh, bench.sh and
# test-windows.sh, each of which installs the package xvfb first.

# ravelin_start_xvfb SCREEN: starts Xvfb with one screen of SCREEN (width x height x depth, as
# 1024x768x24) on a display number no other X server holds, waits until it takes connections
# and exports DISPLAY. It is stopped when the script exits, before the script's own EXIT trap
# runs: set that trap before calling this, or it takes the place of this one.
ravelin_start_xvfb() {
  local screen=$1 ready number
  local -a previous_trap
  # Xvfb takes the first free number itself and writes it to ready's pipe once it listens, so
  # that neither a race for a number nor a guess at how long it takes to start is left.
  exec {ready}< <(exec Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>&1 >/dev/null 2>&1)
  RAVELIN_XVFB_PID=$!
  eval "previous_trap=($(trap -p EXIT))"  # trap -- 'COMMAND' EXIT, or nothing
  # shellcheck disable=SC2064  # the pid is known now
  trap "kill $RAVELIN_XVFB_PID 2>/dev/null || true; ${previous_trap[2]:-}" EXIT
  if ! read -r -t 30 number <&"$ready"; then
    exec {ready}<&-
    echo "Xvfb did not start" >&2
    return 1
  fi
  exec {ready}<&-
  export DISPLAY=:$number
}
