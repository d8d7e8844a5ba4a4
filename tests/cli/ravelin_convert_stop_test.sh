#!/usr/bin/env bash
# ravelin-convert stopped in the middle of a large history, by a signal or by the file size
# limit: the status a shell expects, the files finished before in place, nothing half-written
# left, and a summary that says how far it came. Each signal is sent once the program shows it
# is ready for it, never after a guessed time.
set -u
# shellcheck source=expect.sh
source "$(dirname "${BASH_SOURCE[0]}")/expect.sh"
# shellcheck source=histories.sh
source "$(dirname "${BASH_SOURCE[0]}")/histories.sh"

# A small history, then a large one: a single line of 4 GiB of NUL bytes, every one of which a
# conversion keeps, as any other byte. The file is sparse: it takes no room on the disk and no
# time to make, and a stopped run writes only the start of its output.
mkdir -p "$work/big" "$work/stopped"
printf "${lead}" > "$work/big/D[i]Chat_hist_a.txt"
printf "${lead}" > "$work/big/D[i]Chat_hist_b.txt"
truncate -s +4G "$work/big/D[i]Chat_hist_b.txt"

# Asked to stop, the program ends by the signal. The signal goes once the small history's output
# is in place: by then the program catches it and is in the middle of the large one.
set -m  # with job controls on, a command started with & does not ignore SIGINT and SIGQUIT
for signal in INT TERM HUP QUIT; do
  rm -f "$work/stopped"/*
  "$bin" "$work/big" "$work/stopped" 2>"$work/err" &
  pid=$!
  wait_until "$pid" test -e "$work/stopped/a.txt" && kill -s "$signal" "$pid"
  wait "$pid"
  status=$?
  check "stopped by SIG$signal" "$((128 + $(kill -l "$signal"))) a.txt" \
    "$status $(ls -A "$work/stopped" | tr '\n' ' ' | sed 's/ $//')"
  check "stopped by SIG$signal says so" "Stopped after 1 of 2 history files." "$(cat "$work/err")"
done 2>/dev/null
set +m

# Over the file size limit a write fails with its text; nothing is left behind.
rm -f "$work/stopped"/*
(ulimit -f 1024; "$bin" "$work/big" "$work/stopped" >/dev/null 2>"$work/err")
check "file size limit" "1 a.txt" "$? $(ls -A "$work/stopped")"
check "file size limit text" yes "$(grep -q 'b.txt: I/O error 27\.$' "$work/err" && echo yes)"

# --check honours a stop too, between blocks: SIGINT, sent once the program catches it, finds
# it at the start of a large history. Sparse as above, in 64 lines of 64 MiB: --check holds a
# line it looks at.
mkdir -p "$work/bigcheck"
printf "${lead}" > "$work/bigcheck/D[i]Chat_hist_a.txt"
for _ in $(seq 64); do
  truncate -s +64M "$work/bigcheck/D[i]Chat_hist_a.txt"
  printf '\n' >> "$work/bigcheck/D[i]Chat_hist_a.txt"
done
set -m
"$bin" --check "$work/bigcheck" >/dev/null 2>"$work/check_err" &
pid=$!
wait_until "$pid" catching "$pid" INT && kill -s INT "$pid"
wait "$pid"
status=$?
set +m
check "check stopped by SIGINT" 130 "$status"
check "check stopped says how far" "Stopped after 0 of 1 history file." "$(cat "$work/check_err")"

finish
