# shellcheck shell=bash
# Sourced by the tests written in bash: a temporary folder $work, removed at the end, and the
# checks of scripts/checks.sh (`check NAME EXPECTED ACTUAL`, `check_that DESCRIPTION COMMAND...`
# and `finish`, which prints the closing line and gives the status).
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
# shellcheck source=../../scripts/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/checks.sh"

# Waiting for a process to be ready, by what it shows, never for a time. Reads /proc.
running() {  # running PID: process PID exists and has not ended (a zombie has ended)
  local state
  state=$(sed -n 's/^State:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
  [ -n "$state" ] && [ "${state:0:1}" != Z ]
}
catching() {  # catching PID SIGNAL: process PID has a handler of its own for SIGNAL (INT, ...)
  local mask
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
  [ -n "$mask" ] && (((16#$mask >> ($(kill -l "$2") - 1)) & 1))
}
# wait_until PID COMMAND...: polls until COMMAND succeeds; fails once process PID has ended
# without it. No time limit of its own: the test's timeout is the bound.
wait_until() {
  local pid=$1
  shift
  until "$@"; do
    running "$pid" || { "$@"; return; }
    sleep 0.01
  done
}
