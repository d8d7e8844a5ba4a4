#!/usr/bin/env bash
# ravelin-convert --merge and --dry-run driven as a script would: two backups of a history
# combined in either order, plans printed with nothing written, a file that is no QIP history
# refused by name; two runs merging into one file at once, in turn.
set -u
# shellcheck source=expect.sh
source "$(dirname "${BASH_SOURCE[0]}")/expect.sh"

lead='line1\r\nline2\r\nline3\r\nline4\r\nline5\r\n'
fox_1='--->>>---\r\n#Fox%%%%24.12.2007 18:05:33%%%%\r\nHello!\r\n'
fox_2='---<<<---\r\n#\xcb\xe8\xf1\xe0%%%%24.12.2007 18:06:10%%%%\r\n\xcf\xf0\xe8\xe2\xe5\xf2\r\n'
fox_3='--->>>---\r\n#Fox%%%%24.12.2007 18:05:50%%%%\r\nfrom the laptop\r\n'
fox_4='--->>>---\r\n#Fox%%%%24.12.2007 18:07:00%%%%\r\nbye\r\n'
qip_1='-------------------------------------->-\r\nFox (18:05:33 24/12/2007)\r\nHello!\r\n'
qip_2='--------------------------------------<-\r\n\xcb\xe8\xf1\xe0 (18:06:10 24/12/2007)\r\n\xcf\xf0\xe8\xe2\xe5\xf2\r\n'
qip_3='-------------------------------------->-\r\nFox (18:05:50 24/12/2007)\r\nfrom the laptop\r\n'
qip_4='-------------------------------------->-\r\nFox (18:07:00 24/12/2007)\r\nbye\r\n'

# The old computer's history folder, and the laptop's, whose copy lacks a message of the old
# one and holds two of its own.
old=$work/old
laptop=$work/laptop
qip=$work/qip
mkdir -p "$old" "$laptop" "$qip"
printf "$lead$fox_1$fox_2" > "$old/D[i]Chat_hist_fox.txt"
printf "$lead$fox_1$fox_3$fox_4" > "$laptop/D[i]Chat_hist_fox.txt"
all=$(printf -- "$qip_1$qip_3$qip_2$qip_4" | hex)
stamps() { stat -c '%n %i %y %z' "$qip" "$qip"/*; }

expect "a dry run into an empty folder" 0 "new	$qip/fox.txt" \
  "Read 1 of 1 history file, nothing written: 2 messages to add, 0 already there." \
  --dry-run --merge "$old" "$qip"
check "a dry run writes nothing" "" "$(ls -A "$qip")"
expect "the old computer's merged" 0 "" \
  "Merged 1 of 1 history file: 2 messages added, 0 already there." -m "$old" "$qip"
check "merged into nothing, it is converted" "$(printf -- "$qip_1$qip_2" | hex)" "$(hex "$qip/fox.txt")"

before=$(stamps)
expect "the plan for the laptop's" 0 "merge +2	$qip/fox.txt" \
  "Read 1 of 1 history file, nothing written: 2 messages to add, 1 already there." \
  -mn "$laptop" "$qip"
expect "the plan for a conversion" 1 "" \
  "ravelin-convert: $qip/fox.txt: not replaced: it holds 1 message that the history lacks (--merge combines them, --replace replaces)
Read 0 of 1 history file, 1 not replaced, nothing written." -n "$laptop" "$qip"
expect "the plan for a replacement" 0 "replace -1	$qip/fox.txt" \
  "Read 1 of 1 history file, nothing written." -nr "$laptop" "$qip"
check "a dry run changes no file, folder or time" "$before" "$(stamps)"

expect "the laptop's merged" 0 "" \
  "Merged 1 of 1 history file: 2 messages added, 1 already there." -m "$laptop" "$qip"
check "every message once, in the order of time" "$all" "$(hex "$qip/fox.txt")"
before=$(stamps)
for backup in "$old 2" "$laptop 3"; do
  expect "merged again: $backup" 0 "" \
    "Merged 1 of 1 history file: 0 messages added, ${backup#* } already there." \
    -m "${backup% *}" "$qip"
  expect "the plan when nothing is new: $backup" 0 "unchanged	$qip/fox.txt" \
    "Read 1 of 1 history file, nothing written: 0 messages to add, ${backup#* } already there." \
    -n -m "${backup% *}" "$qip"
done
check "merged again, the file is left alone" "$before" "$(stamps)"

# The other order gives the same file.
mkdir "$work/qip2"
"$bin" -m "$laptop" "$work/qip2" 2>/dev/null && "$bin" -m "$old" "$work/qip2" 2>/dev/null
check "the laptop's first, then the old one's" "$all" "$(hex "$work/qip2/fox.txt")"

# A file of that name that is no QIP history is not merged into: named, kept, exit 1; with -k
# the other histories are merged.
printf "$lead$fox_1" > "$old/D[i]Chat_hist_bob.txt"
printf 'my notes\r\n' > "$qip/bob.txt"
refused="ravelin-convert: $qip/bob.txt: not a QIP history, not merged."
expect "not a QIP history" 1 "" \
  "$refused"$'\nMerged 0 of 2 history files: 0 messages added, 0 already there.' \
  -m "$old" "$qip"
expect "not a QIP history, going on" 1 "" \
  "$refused"$'\nMerged 1 of 2 history files, 1 failed: 0 messages added, 2 already there.' \
  -mk "$old" "$qip"
expect "not a QIP history in a dry run" 1 "unchanged	$qip/fox.txt" \
  "$refused"$'\nRead 1 of 2 history files, 1 failed, nothing written: 0 messages to add, 2 already there.' \
  -mkn "$old" "$qip"
check "the notes are kept" "my notes" "$(tr -d '\r' <"$qip/bob.txt")"
mkdir "$work/ro" && cp "$qip/fox.txt" "$work/ro/" && chmod a-w "$work/ro/fox.txt"
expect "a read-only output in a dry run" 1 "" \
  "ravelin-convert: $work/ro/fox.txt: File access denied. (read-only file)
Read 0 of 1 history file, 1 failed, nothing written." -n "$laptop" "$work/ro"

# A plan whose files need more room than the destination's disk has says so after the plan. A
# history whose conversion is 256 KiB, planned onto a file system of 128 KiB (a tmpfs, in a
# mount namespace of its own, where one can be made).
mkdir "$work/big" "$work/small"
filler=$((256 * 1024 - $(printf -- "$qip_1" | wc -c) - 2))
{ printf -- "$lead$fox_1"; head -c "$filler" /dev/zero | tr '\0' x; printf '\r\n'; } \
  >"$work/big/D[i]Chat_hist_big.txt"
if unshare -rm true 2>/dev/null; then
  # shellcheck disable=SC2016
  unshare -rm bash -c 'mount -t tmpfs -o size=128k tmpfs "$1" && "$2" -n "$3" "$1"' _ \
    "$work/small" "$bin" "$work/big" >"$work/out" 2>"$work/err"
  check "a plan that needs more room: status" 0 "$?"
  check "a plan that needs more room: stdout" "new	$work/small/big.txt" "$(cat "$work/out")"
  check "a plan that needs more room: stderr" \
    "ravelin-convert: $work/small: the files to write take 256.0 KiB, more than the 128.0 KiB free there
Read 1 of 1 history file, nothing written." "$(cat "$work/err")"
else
  echo "skipped: no mount namespace here for a small file system"
fi
expect "a plan with room enough" 0 "new	$qip/big.txt" \
  "Read 1 of 1 history file, nothing written." -n "$work/big" "$qip"

# The plan is for scripts, the name's bytes as they are, unless it is shown on a terminal.
ivan=$(printf '\xc8\xe2\xe0\xed')
mkdir "$work/ivan"
printf "$lead$fox_1" > "$work/ivan/D[i]Chat_hist_$ivan.txt"
"$bin" -n "$work/ivan" "$qip" >"$work/out" 2>/dev/null
check "the plan through a pipe" "$(printf 'new\t%s\n' "$qip/$ivan.txt" | hex)" "$(hex "$work/out")"
# shellcheck disable=SC2016
check "the plan on a terminal" "new	$qip/Иван.txt" \
  "$(on_terminal bash -c '"$0" -n "$1" "$2" 2>/dev/null' "$bin" "$work/ivan" "$qip" | tr -d '\r')"
"$bin" -n "$work/ivan" "$qip" >/dev/full 2>"$work/err"
check "a plan that cannot be written" "1 ravelin-convert: write error: No space left on device" \
  "$? $(head -n 1 "$work/err")"

for args in "-m --list $old" "--check -n $old"; do
  # shellcheck disable=SC2086
  "$bin" $args >/dev/null 2>"$work/err"
  check "usage error [$args]" 2 "$?"
done
check "--merge goes with a conversion only" "ravelin-convert: --merge goes with a conversion only" \
  "$("$bin" -m --list "$old" 2>&1 | head -n 1)"

# A file that another program keeps open for writing is not merged: that program may write to
# it at any moment.
exec 3>>"$qip/fox.txt"
expect "a file open for writing elsewhere" 1 "" \
  "ravelin-convert: $qip/fox.txt: File access denied. (the file is in use by another program)
Merged 0 of 1 history file: 0 messages added, 0 already there." -m "$laptop" "$qip"
exec 3>&-
check "a file open for writing elsewhere is kept" "$all" "$(hex "$qip/fox.txt")"

# Two runs that merge into one file take turns. Another run holding its turn (as a run holds it,
# an flock of the file) keeps this one waiting, which it says; then it merges into what is there.
turns=$work/turns
mkdir "$turns"
printf -- "$qip_1$qip_2" >"$turns/fox.txt"
mkfifo "$work/release"
flock "$turns/fox.txt" cat "$work/release" & holder=$!
wait_until "$holder" grep -q "FLOCK.*WRITE $holder " /proc/locks
"$bin" -m "$laptop" "$turns" 2>"$work/err" & merging=$!
waiting="ravelin-convert: $turns/fox.txt: another run is merging into it: waiting for it to finish"
wait_until "$merging" grep -qxF "$waiting" "$work/err"
check "while another run has its turn, the file is left alone" \
  "$(printf -- "$qip_1$qip_2" | hex)" "$(hex "$turns/fox.txt")"
echo >"$work/release"
wait "$merging"
check "its turn come, it merges" 0 "$?"
check "the wait and the summary" \
  "$waiting"$'\nMerged 1 of 1 history file: 2 messages added, 1 already there.' "$(cat "$work/err")"
check "merged into what was there" "$all" "$(hex "$turns/fox.txt")"
wait "$holder"

# Two runs started together, merging the two computers' copies into one file: both merge, in
# turn, and every message is there once.
together=$work/together
mkdir "$together"
printf -- "$qip_1" >"$together/fox.txt"
"$bin" -m "$old" "$together" 2>/dev/null & first=$!
"$bin" -m "$laptop" "$together" 2>/dev/null & second=$!
wait "$first"
check "the first of two at once" 0 "$?"
wait "$second"
check "the second of two at once" 0 "$?"
check "both copies merged" "$all" "$(hex "$together/fox.txt")"
check "nothing left beside them" "bob.txt fox.txt" "$(cd "$together" && shopt -s dotglob && echo *)"

finish
