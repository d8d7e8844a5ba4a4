#!/usr/bin/env bash
# wine-run.sh WINE PROGRAM [ARGS...]: runs a Windows program under Wine, for CTest and the
# Windows checks.
#
# Now and then Wine fails to start a program at all when programs start in parallel. Either
# the client prints "wine client error:0: ..." (thread 0: it failed while connecting to the
# wineserver, before any of the program's code ran), or it ends with a failure within a tenth of
# a second (seen: 0.09 s, where the quickest test takes 0.3 s) having printed nothing at all, where every program run here prints something when it
# fails (a test program its banner, a command its message). Such a start, and only that, is
# tried again, saying so; a program that ran and failed is reported as it is.
set -u
wine=$1
shift
err=$(mktemp "${TMPDIR:-/tmp}/ravelin-wine-run.XXXXXX")
out=$(mktemp "${TMPDIR:-/tmp}/ravelin-wine-run.XXXXXX")
trap 'rm -f "$err" "$out"' EXIT
for attempt in 1 2 3; do
  started=${EPOCHREALTIME/[.,]/}
  # The output goes on as it comes (a test that hangs still shows how far it got) and is kept,
  # to tell whether there was any.
  "$wine" "$@" 2>"$err" | tee "$out"
  status=${PIPESTATUS[0]}
  took_us=$((${EPOCHREALTIME/[.,]/} - started))
  if [ "$status" -ne 0 ] && [ "$attempt" -lt 3 ]; then
    if grep -q '^wine client error:0:' "$err"; then
      echo "wine-run.sh: Wine could not start $1 (attempt $attempt), trying again:" >&2
      cat "$err" >&2
      sleep 1
      continue
    fi
    if ! [ -s "$out" ] && ! [ -s "$err" ] && [ "$took_us" -lt 2000000 ]; then
      echo "wine-run.sh: $1 ended with status $status after $((took_us / 1000)) ms having" \
        "printed nothing (attempt $attempt), trying again" >&2
      sleep 1
      continue
    fi
  fi
  cat "$err" >&2
  exit "$status"
done
