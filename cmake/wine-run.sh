#!/usr/bin/env bash
# wine-run.sh WINE PROGRAM [ARGS...]: runs a Windows program under Wine, for CTest and the
# Windows checks.
#
# Now and then Wine fails to start a program at all when tests start in parallel: the client
# prints "wine client error:0: ..." (thread 0: it failed while connecting to the wineserver,
# before any of the program's code ran) and ends with a failure. That start, and only that,
# is tried again; a program that ran and failed is reported as it is.
set -u
wine=$1
shift
err=$(mktemp "${TMPDIR:-/tmp}/ravelin-wine-run.XXXXXX")
trap 'rm -f "$err"' EXIT
for attempt in 1 2 3; do
  status=0
  "$wine" "$@" 2>"$err" || status=$?
  if [ "$status" -ne 0 ] && [ "$attempt" -lt 3 ] && grep -q '^wine client error:0:' "$err"; then
    echo "wine-run.sh: Wine could not start $1 (attempt $attempt), trying again:" >&2
    cat "$err" >&2
    sleep 1
    continue
  fi
  cat "$err" >&2
  exit "$status"
done
