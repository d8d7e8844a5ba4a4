#!/usr/bin/env bash
# ravelin-convert over folders of many histories: started with no standard streams, its reader
# gone, few file handles, two runs at once into one folder.
set -u
# shellcheck source=expect.sh
source "$(dirname "${BASH_SOURCE[0]}")/expect.sh"
# shellcheck source=histories.sh
source "$(dirname "${BASH_SOURCE[0]}")/histories.sh"

# Folders of copies of the fox history, some with old outputs of other contents. Written and
# compared by the shell's builtins and one command per folder: a process for each of hundreds
# of files takes longer than the runs themselves.
fox_sum=$(printf -- "${fox_converted}" | md5sum)
fox_sum=${fox_sum%% *}
copies() {  # copies FOLDER FIRST LAST: histories FIRST.txt to LAST.txt
  mkdir -p "$1"
  for i in $(seq "$2" "$3"); do printf "${fox_history}" > "$1/D[i]Chat_hist_$i.txt"; done
}
olds() {  # olds FOLDER FIRST LAST: old outputs FIRST.txt to LAST.txt, empty: nothing to lose
  mkdir -p "$1"
  for i in $(seq "$2" "$3"); do : > "$1/$i.txt"; done
}
converted_in() {  # converted_in FOLDER: how many files in it hold the fox conversion
  md5sum "$1"/* | grep -c "^$fox_sum "
}
all_converted() {  # all_converted FOLDER: yes when every file in it holds the fox conversion
  local others
  others=$(md5sum "$1"/* | grep -v "^$fox_sum ")
  if [ -z "$others" ]; then echo yes; else echo "no: $others"; fi
}

# Started with no standard streams: no message goes into an output, whose file would otherwise
# take the number of standard error.
copies "$work/nostd" 100 103
mkdir "$work/nostd/D[i]Chat_hist_101_a_folder.txt" "$work/nostd_out"
"$bin" -k "$work/nostd" "$work/nostd_out" <&- >&- 2>&-
check "no standard streams: status" 1 "$?"
check "no standard streams: outputs" "4 yes" \
  "$(ls -A "$work/nostd_out" | wc -l) $(all_converted "$work/nostd_out")"
"$bin" --list "$work/nostd" >&- 2>"$work/err"
check "list with no standard output" "1 ravelin-convert: write error: Bad file descriptor" \
  "$? $(cat "$work/err")"

# A reader that goes away (SIGPIPE) ends a run between files as the other stop signals do:
# the files before it in place, the outputs waiting in a batch among them, none half-written,
# and the run ended by that signal. The reader is gone before the program starts: a pipe
# (a named one, so that its reading end can be closed first) that nobody reads any more; the
# first failure, at 150, is the first text written.
copies "$work/piped" 100 197
mkdir "$work/piped/D[i]Chat_hist_150_x.txt" "$work/piped/D[i]Chat_hist_160_x.txt"
olds "$work/piped_out" 100 197
mkfifo "$work/pipe"
exec 3<>"$work/pipe" 4>"$work/pipe" 3<&-  # opened for writing while a reader is there, then none
"$bin" -k "$work/piped" "$work/piped_out" >&4 2>&4 4>&-
status=$?
exec 4>&-
check "reader gone: status, files in place, nothing left" "141 51 98" \
  "$status $(converted_in "$work/piped_out") $(ls -A "$work/piped_out" | wc -l)"

# With few file handles the outputs waiting for their flush go in place early. (Not under the
# sanitizers, whose runtime needs file handles of its own to check a throw.)
if [ "${RAVELIN_SANITIZED:-0}" != 1 ]; then
  copies "$work/fds" 100 159
  olds "$work/fds_out" 100 159
  (ulimit -n 40; "$bin" "$work/fds" "$work/fds_out" 2>"$work/err")
  check "few file handles" "0 Converted 60 of 60 history files. yes" \
    "$? $(cat "$work/err") $(all_converted "$work/fds_out")"
fi

# Two runs at once into one folder, replacing each other's outputs (-r: each output holds a
# message the other's history lacks), refuse nothing.
copies "$work/twice_a" 100 399
mkdir -p "$work/twice_b"
for i in $(seq 100 399); do
  printf "${fox_history}"'one more line\r\n' > "$work/twice_b/D[i]Chat_hist_$i.txt"
done
olds "$work/twice_out" 100 399
for round in 1 2 3; do
  "$bin" -r "$work/twice_a" "$work/twice_out" 2>"$work/err_a" &
  pid_a=$!
  "$bin" -r "$work/twice_b" "$work/twice_out" 2>"$work/err_b"
  status_b=$?
  wait "$pid_a"
  status_a=$?
  check "two runs at once, round $round" "0 0" "$status_a $status_b"
  [ "$status_a $status_b" == "0 0" ] || cat "$work/err_a" "$work/err_b"
done

finish
