# shellcheck shell=bash
# Sourced by the script tests of ravelin-convert: the program as $bin, names shown in UTF-8,
# a temporary folder $work and the checks of tests/support/checks.sh, and `expect`.
bin=$(realpath "${RAVELIN_CONVERT:?set RAVELIN_CONVERT to the ravelin-convert binary}")
export LC_ALL=C.UTF-8  # names are shown in UTF-8, whatever the caller's locale
# shellcheck source=../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# expect NAME STATUS STDOUT STDERR ARGS...: runs the command and checks what a script sees.
# STDOUT and STDERR are compared without their final line ends.
expect() {
  local name=$1 status=$2 out=$3 err=$4
  shift 4
  "$bin" "$@" >"$work/out" 2>"$work/err"
  check "$name: status" "$status" "$?"
  check "$name: stdout" "$out" "$(cat "$work/out")"
  check "$name: stderr" "$err" "$(cat "$work/err")"
}

hex() { od -An -tx1 "$@"; }

# on_terminal COMMAND...: runs it with standard output and error on a terminal of 80 columns;
# prints what the terminal got, CR LF for each line end.
on_terminal() {
  script -qec "stty cols 80; $(printf '%q ' "$@")" /dev/null
}
