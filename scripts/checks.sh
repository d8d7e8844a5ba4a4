# shellcheck shell=bash
# Sourced by the tests written in bash (through tests/support/checks.sh) and by the scripts that
# check what they built (test-windows.sh, test-package.sh): checks that count their passes and
# failures, and `finish`, which prints the count and fails when a check failed.
passed=0
failed=0

check() {  # check NAME EXPECTED ACTUAL: ACTUAL is EXPECTED, to the byte
  if [ "$2" == "$3" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAILED %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
  fi
}

# check_that DESCRIPTION COMMAND...: the command succeeds; what it printed is shown when not.
check_that() {
  local output status=0
  output=$("${@:2}" 2>&1) || status=$?
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAILED %s (exit status %d)\n' "$1" "$status"
    [ -z "$output" ] || printf '%s\n' "$output"
  fi
}

finish() {
  printf '%d passed, %d failed\n' "$passed" "$failed"
  [ "$failed" -eq 0 ]
}
