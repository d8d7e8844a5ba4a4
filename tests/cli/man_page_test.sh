#!/usr/bin/env bash
# The man page of ravelin-convert, as mandoc shows it, against the program: every option its
# --help names is described, and so is every way it can end (exit statuses and signals).
set -u
: "${MANDOC:?set MANDOC to mandoc}" "${MAN_PAGE:?set MAN_PAGE to the generated man page}"
# shellcheck source=expect.sh
source "$(dirname "${BASH_SOURCE[0]}")/expect.sh"

"$MANDOC" -Tascii "$MAN_PAGE" | col -b >"$work/page"
section() {  # section NAME: the text of that section of the page
  awk -v name="$1" '/^[A-Z]/ { in_section = ($0 == name) } in_section' "$work/page"
}
"$bin" --help >"$work/help"
for option in $(grep -oE -- '(^|[ [])--?[a-z0-9][a-z0-9-]*' "$work/help" | tr -d ' [' | sort -u); do
  check "the page describes $option" yes "$(section OPTIONS | grep -qE -- "(^| )$option([ ,]|$)" && echo yes)"
done
for status in 0 1 2 128; do
  check "EXIT STATUS tells status $status" yes \
    "$(section "EXIT STATUS" | grep -qE "^ +$status" && echo yes)"
done
for signal in SIGINT SIGTERM SIGHUP SIGQUIT SIGPIPE; do
  check "SIGNALS tells $signal" yes "$(section SIGNALS | grep -q "$signal" && echo yes)"
done
finish
