#!/usr/bin/env bash
# ravelin-convert --merge COPY1 COPY2 ... DEST: several copies of one history folder merged in
# one run give, file for file and byte for byte, what merging them one after another in that
# order gives, with the status the last of those runs would end with, and one summary.
set -u
# shellcheck source=expect.sh
source "$(dirname "${BASH_SOURCE[0]}")/expect.sh"

lead='line1\r\nline2\r\nline3\r\nline4\r\nline5\r\n'
m1='--->>>---\r\n#Fox%%%%24.12.2007 18:05:33%%%%\r\nHello!\r\n'
m2='---<<<---\r\n#\xcb\xe8\xf1\xe0%%%%24.12.2007 18:06:10%%%%\r\n\xcf\xf0\xe8\xe2\xe5\xf2\r\n'
m3='--->>>---\r\n#Fox%%%%24.12.2007 18:05:50%%%%\r\nfrom the laptop\r\n'
m4='--->>>---\r\n#Fox%%%%24.12.2007 18:07:00%%%%\r\nbye\r\n'
m5='--->>>---\r\n#Fox%%%%23.12.2007 09:00:00%%%%\r\nthe day before\r\n'
qip_1='-------------------------------------->-\r\nFox (18:05:33 24/12/2007)\r\nHello!\r\n'

# history FOLDER NAME FORMAT: a DiChat history of that name in that folder.
history() {
  mkdir -p "$1"
  printf "$lead$3" >"$1/D[i]Chat_hist_$2.txt"
}

# The cases: each makes copies a, b (and c) and the destination dest in the folder it is given.
overlapping() {
  history "$1/a" fox "$m1$m2"
  history "$1/b" fox "$m1$m2$m3"
  history "$1/c" fox "$m2$m3"
  mkdir -p "$1/dest"
}
each_adds() {
  history "$1/a" fox "$m1$m2"
  history "$1/b" fox "$m1$m3$m4"
  history "$1/c" fox "$m5"
  mkdir -p "$1/dest"
  printf -- "$qip_1" >"$1/dest/fox.txt"
}
in_one_copy_only() {
  history "$1/a" fox "$m1"
  history "$1/b" bob "$m2$m3"
  history "$1/b" fox "$m4"
  history "$1/c" eve "$m5"
  mkdir -p "$1/dest"
}
# The copy b's history of fox is a folder, which cannot be read: it fails, last of the run.
failing_copy() {
  history "$1/a" bob "$m1"
  history "$1/a" fox "$m1$m2"
  mkdir -p "$1/b/D[i]Chat_hist_fox.txt" "$1/c" "$1/dest"
}
# The same failure before other histories, and other copies after it.
failing_copy_first() {
  history "$1/a" fox "$m1"
  mkdir -p "$1/b/D[i]Chat_hist_fox.txt"
  history "$1/b" bob "$m2"
  history "$1/c" fox "$m3"
  mkdir -p "$1/dest"
}
# Two histories of one output name in one copy: the second meets the first's output and fails,
# as in a run over that copy alone, and the other copy's is merged all the same.
same_name_twice() {
  history "$1/a" fox "$m1"
  mkdir -p "$1/c" "$1/dest"
  printf "$lead$m2" >"$1/a/d[I]CHAT_HIST_fox.txt"
  history "$1/b" fox "$m3"
}
# The output of fox is no QIP history: every copy's fox fails, and the file stays as it was.
not_qip() {
  history "$1/a" fox "$m1"
  history "$1/b" fox "$m2"
  history "$1/c" bob "$m3"
  mkdir -p "$1/dest"
  printf 'my notes\r\n' >"$1/dest/fox.txt"
}

# same_as_one_after_another CASE [OPTION...]: the case made twice; its copies merged in one
# run into one destination and one after another into the other, with the options given.
same_as_one_after_another() {
  local case=$1 dir=$work/$1 status last=0 summaries
  shift
  mkdir -p "$dir/once" "$dir/apart"
  "$case" "$dir/once"
  "$case" "$dir/apart"
  "$bin" "$@" --merge "$dir/once/a" "$dir/once/b" "$dir/once/c" "$dir/once/dest" \
    >"$work/out" 2>"$work/err"
  status=$?
  for copy in a b c; do
    "$bin" "$@" --merge "$dir/apart/$copy" "$dir/apart/dest" >/dev/null 2>&1 || last=$?
  done
  check "$case $*: every output as merged one copy after another" "" \
    "$(diff -r "$dir/once/dest" "$dir/apart/dest" 2>&1)"
  check "$case $*: status" "$last" "$status"
  summaries=$(grep -c '^Merged\|^Read' "$work/err")
  check "$case $*: one summary" 1 "$summaries"
}

# A failure ends a run without -k: alike only where nothing follows it.
for case in overlapping each_adds in_one_copy_only failing_copy same_name_twice; do
  same_as_one_after_another "$case"
  same_as_one_after_another "$case" -k
done
same_as_one_after_another failing_copy_first -k
same_as_one_after_another not_qip -k

# Without -k the run ends at the failure: what is merged before it stays, nothing after it is.
dir=$work/stops
failing_copy_first "$dir"
expect "a failure ends the run" 1 "" \
  "ravelin-convert: $dir/b/D[i]Chat_hist_fox.txt: File access denied.
Merged 1 of 4 history files: 1 message added, 0 already there." \
  --merge "$dir/a" "$dir/b" "$dir/c" "$dir/dest"
check "merged before the failure" "$(printf -- "$qip_1" | hex)" "$(hex "$dir/dest/fox.txt")"
check "nothing after it" "fox.txt" "$(ls "$dir/dest")"

mkdir "$work/fresh"
expect "the summary counts every copy's histories" 0 "" \
  "Merged 4 of 4 history files: 5 messages added, 0 already there." \
  --merge "$work/in_one_copy_only/apart/a" "$work/in_one_copy_only/apart/b" \
  "$work/in_one_copy_only/apart/c" "$work/fresh"

# A copy without histories, most often the destination given too early, is told before the
# run, which goes on with the others into the folder given last.
dir=$work/early
history "$dir/copy" fox "$m1"
mkdir -p "$dir/qip" "$dir/dest"
expect "a copy without histories is told first" 0 "" \
  "ravelin-convert: no history files found in $dir/qip
Merged 1 of 1 history file: 1 message added, 0 already there." \
  --merge "$dir/qip" "$dir/copy" "$dir/dest"

# A dry run of several copies tells each copy's merge as the run makes it, into what the copies
# before it left: what it would add is what the run then adds.
dir=$work/plans
overlapping "$dir"
"$bin" -n --merge "$dir/a" "$dir/b" "$dir/c" "$dir/dest" >"$work/plan" 2>"$work/err"
check "a dry run of several copies" "$(printf 'new\t%s\nmerge +1\t%s\nunchanged\t%s' \
  "$dir/dest/fox.txt" "$dir/dest/fox.txt" "$dir/dest/fox.txt")" "$(cat "$work/plan")"
check "a dry run writes nothing" "" "$(ls "$dir/dest")"
check "what a dry run of several copies would add" \
  "Read 3 of 3 history files, nothing written: 3 messages to add, 4 already there." \
  "$(cat "$work/err")"
expect "is what the run adds" 0 "" \
  "Merged 3 of 3 history files: 3 messages added, 4 already there." \
  --merge "$dir/a" "$dir/b" "$dir/c" "$dir/dest"

# The arguments, and why they are wrong.
while IFS='|' read -r args why; do
  # shellcheck disable=SC2086 # the arguments, split
  "$bin" $args >/dev/null 2>"$work/err"
  check "usage error: $args" 2 "$?"
  check "usage error: $args: why" "ravelin-convert: $why" "$(head -n 1 "$work/err")"
done <<EOF
--merge $dir/a|expected a source and a destination folder
$dir/a $dir/b $dir/dest|several SOURCE folders go with --merge only
EOF
finish
