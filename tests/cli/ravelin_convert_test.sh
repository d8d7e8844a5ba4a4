#!/usr/bin/env bash
# Drives ravelin-convert as a script would: exit codes, stdout, stderr and the bytes written.
# Stopped runs are in ravelin_convert_stop_test.sh, runs over many histories in
# ravelin_convert_many_test.sh.
set -u
version=${RAVELIN_VERSION:?set RAVELIN_VERSION to the project version}
# shellcheck source=expect.sh
source "$(dirname "${BASH_SOURCE[0]}")/expect.sh"
# shellcheck source=histories.sh
source "$(dirname "${BASH_SOURCE[0]}")/histories.sh"

src=$work/src
dst=$work/dst
mkdir -p "$src" "$dst" "$work/empty"
touch "$work/file"
printf "${fox_history}" > "$src/D[i]Chat_hist_fox.txt"
printf "${lead}"'a lone\rCR\nLF only\r\n\x1ahidden after the end mark\r\n' > "$src/d[I]CHAT_hist_odd.TXT"
printf 'only\r\nthree\r\nlines\r\n' > "$src/D[i]Chat_hist_short.txt"
printf "${lead}"'--->>>---\r\n#\xc8\xe2\xe0\xed%%%%01.01.2008 00:00:01%%%%\r\n' > "$src/D[i]Chat_hist_$ivan.txt"
printf 'not a history\r\n' > "$src/Dichat_hist_no.txt"
names=$'D[i]Chat_hist_fox.txt\nd[I]CHAT_hist_odd.TXT\nD[i]Chat_hist_short.txt\nD[i]Chat_hist_'"$ivan"'.txt'

# The listing and the folder SOURCE: names as raw bytes on stdout, in listing order; a folder
# that cannot be read is an error, one without histories is not.
expect "list" 0 "$names" "" --list "$src"
expect "list missing" 1 "" "ravelin-convert: $work/missing: no such folder" --list "$work/missing"
expect "list a file" 1 "" "ravelin-convert: $work/file: not a folder" --list "$work/file"
expect "list empty" 0 "" "ravelin-convert: no history files found in $work/empty" \
  --list "$work/empty"
expect "convert missing" 1 "" "ravelin-convert: $work/missing: no such folder" \
  "$work/missing" "$dst"
expect "convert empty" 0 "" \
  $'ravelin-convert: no history files found in '"$work/empty"$'\nConverted 0 of 0 history files.' \
  "$work/empty" "$dst"
expect "check missing" 1 "" "ravelin-convert: $work/missing: no such folder" --check "$work/missing"
check "nothing written for a missing source" "" "$(ls -A "$dst")"

# On a terminal the names are shown readably, a CP1251 name decoded, as everywhere else.
check "list on a terminal" "$(printf '%s\r\n' D[i]Chat_hist_fox.txt d[I]CHAT_hist_odd.TXT D[i]Chat_hist_short.txt D[i]Chat_hist_Иван.txt)" \
  "$(on_terminal "$bin" --list "$src")"

# --list -0: each name ends with a NUL, so that one holding a line end survives xargs -0.
mkdir "$work/nl"
touch "$work/nl/D[i]Chat_hist_two"$'\n'"lines.txt" "$work/nl/D[i]Chat_hist_one.txt"
"$bin" --list -0 "$work/nl" >"$work/out" 2>"$work/err"
check "list -0 status" 0 "$?"
check "list -0 bytes" "$(printf 'D[i]Chat_hist_one.txt\0D[i]Chat_hist_two\nlines.txt\0' | hex)" \
  "$(hex "$work/out")"
# shellcheck disable=SC2016
check "list --null through xargs -0" "2" \
  "$("$bin" --list --null "$work/nl" |
    (cd "$work/nl" && xargs -0 sh -c 'for f; do [ -f "$f" ] && echo "$f"; done' sh) | grep -c txt)"

# The conversion, byte for byte.
expect "convert" 0 "" "Converted 4 of 4 history files." "$src" "$dst/"
check "fox bytes" "$(printf -- "${fox_converted}" | hex)" "$(hex "$dst/fox.txt")"
check "odd bytes" "$(printf 'a loneCR\r\nLF only\r\n' | hex)" "$(hex "$dst/odd.TXT")"
check "short is empty" 0 "$(stat -c %s "$dst/short.txt")"
check "outputs" $'fox.txt\nodd.TXT\nshort.txt\n'"$ivan.txt" "$(ls -A "$dst")"
# Run again, it leaves the outputs as they are, and says so.
expect "convert again" 0 "" "Converted 4 of 4 history files (4 unchanged)." "$src" "$dst/"

# Failures name the file as the user gave its folder, a CP1251 name decoded; the first one
# stops the run, unless --keep-going.
rm -f "$dst"/*
mkdir "$src/D[i]Chat_hist_g_folder.txt"
printf 'precious' > "$dst/$ivan.txt"
chmod a-w "$dst/$ivan.txt"
folder_failure="ravelin-convert: $src/D[i]Chat_hist_g_folder.txt: File access denied."
# A reason the program knows is told after the text.
ivan_failure="ravelin-convert: $dst/Иван.txt: File access denied. (read-only file)"
expect "failure" 1 "" "$folder_failure"$'\nConverted 1 of 5 history files.' "$src" "$dst"
check "failure kept" $'fox.txt\n'"$ivan.txt" "$(ls -A "$dst")"
expect "-k" 1 "" \
  "$folder_failure"$'\n'"$ivan_failure"$'\nConverted 3 of 5 history files (1 unchanged), 2 failed.' \
  -k "$src/" "$dst"
expect "--keep-going" 1 "" \
  "$folder_failure"$'\n'"$ivan_failure"$'\nConverted 3 of 5 history files (3 unchanged), 2 failed.' \
  --keep-going "$src/" "$dst"

check "keep going converted the rest" $'fox.txt\nodd.TXT\nshort.txt\n'"$ivan.txt" "$(ls -A "$dst")"
check "keep going kept the read-only output" "precious" "$(cat "$dst/$ivan.txt")"
rmdir "$src/D[i]Chat_hist_g_folder.txt"
expect "keep going, nothing failing" 0 "" "Converted 4 of 4 history files." -k "$src" "$work/nl"
# DESTINATION is checked before any work, as SOURCE is: once, however many histories.
for keep_going in "" -k; do
  expect "missing destination $keep_going" 1 "" "ravelin-convert: $work/nowhere: no such folder" \
    $keep_going "$src" "$work/nowhere"
  expect "a file as destination $keep_going" 1 "" \
    "ravelin-convert: $src/D[i]Chat_hist_fox.txt: not a folder" \
    $keep_going "$src" "$src/D[i]Chat_hist_fox.txt"
done
check "missing destination not created" "no" "$([ -e "$work/nowhere" ] && echo yes || echo no)"
mkdir "$work/write_only"
chmod 333 "$work/write_only"
expect "a folder that may be written but not read" 0 "" "Converted 4 of 4 history files." \
  "$src" "$work/write_only"
chmod 755 "$work/write_only"

# The reasons of refusals that the text alone does not tell: a history of the run that an
# output would replace, two outputs meeting in one name, a folder where an output would go.
r=$work/reasons
mkdir -p "$r/one" "$r/bob" "$r/out/Bob.txt"
for name in "D[i]Chat_hist_D[i]Chat_hist_x.txt" "D[i]Chat_hist_x.txt" "D[i]Chat_hist_y.txt" \
  "d[I]CHAT_hist_y.txt"; do
  printf "${lead}" > "$r/one/$name"
done
printf "${lead}" > "$r/bob/D[i]Chat_hist_Bob.txt"
expect "reasons" 1 "" \
  "ravelin-convert: $r/one/D[i]Chat_hist_x.txt: File access denied. (a history being converted has that name)
ravelin-convert: $r/one/y.txt: File access denied. (another output of this run has that name)
Converted 2 of 4 history files, 2 failed." -k "$r/one" "$r/one"
expect "a folder where an output goes" 1 "" \
  "ravelin-convert: $r/out/Bob.txt: File access denied. (a folder has that name)
Converted 0 of 1 history file." "$r/bob" "$r/out"

# --check: every header line out of shape, with its file and line; nothing written.
chk=$work/chk
mkdir "$chk"
printf "${lead}"'--->>>---\r\n#Fox%%%%24.12.2007 18:05:33%%%%\r\nHi\r\n---<<<---\r\n#\xcb\xe8\xf1\xe0%%%%4.1.2008 9:05:33%%%%\r\nx\r\n--->>>---\r\n\r\n' \
  > "$chk/D[i]Chat_hist_$ivan.txt"
printf 'a\r\nb\r\nc\r\nd\r\n--->>>---\r\n#not a header: line 6 follows the leading lines\r\n' \
  > "$chk/D[i]Chat_hist_lead.txt"
report="$chk/D[i]Chat_hist_Иван.txt:10: header \"#Лиса%%4.1.2008 9:05:33%%\" becomes \"Л ( 9:05:33 а%/4./.200)\""
report+=$'\n'"$chk/D[i]Chat_hist_Иван.txt:13: header \"\" becomes \" ( //)\""
expect "check" 1 "$report" "Checked 2 of 2 history files, 2 header lines out of shape." \
  --check "$chk/"
expect "check clean" 0 "" "Checked 4 of 4 history files, 0 header lines out of shape." \
  --check "$src"
check "check wrote nothing" "$(printf '%s\n' D[i]Chat_hist_lead.txt "D[i]Chat_hist_$ivan.txt")" \
  "$(ls -A "$chk")"
mkdir "$chk/D[i]Chat_hist_x_folder.txt"
expect "check unreadable" 1 "$report" \
  "ravelin-convert: $chk/D[i]Chat_hist_x_folder.txt: File access denied."$'\nChecked 2 of 3 history files, 2 header lines out of shape.' \
  --check "$chk"
rmdir "$chk/D[i]Chat_hist_x_folder.txt"

# Progress on a terminal: each file named before its work, cut to the width, cleared at the
# end; none when standard error is no terminal (every case above).
mkdir "$work/tty_dst"
script -qec "stty cols 30; '$bin' '$src' '$work/tty_dst'" /dev/null >"$work/tty" 2>&1
check "progress status" 0 "$?"
check "progress lines" \
  "$(printf '\r1 of 4: D[i]Chat_hist_fox.txt\e[K\r2 of 4: d[I]CHAT_hist_odd.TXT\e[K\r3 of 4: D[i]Chat_hist_short.t\e[K\r4 of 4: D[i]Chat_hist_Иван.tx\e[K\r\e[KConverted 4 of 4 history files.\r\n')" \
  "$(cat "$work/tty")"

# Output that cannot be written is a failure.
for args in "--help" "--version" "--list $src" "--check $chk"; do
  # shellcheck disable=SC2086
  "$bin" $args >/dev/full 2>"$work/err"
  check "$args to a full disk: status" 1 "$?"
  check "$args to a full disk: stderr" "ravelin-convert: write error: No space left on device" \
    "$(head -n 1 "$work/err")"
done

# Usage.
expect "version" 0 "ravelin-convert $version"$'\nCopyright (c) 2026 the Ravelin developers\nMIT License' \
  "" --version
"$bin" --help >"$work/out" 2>&1
check "help status" 0 "$?"
for option in "--list \[-0\] SOURCE" "--check SOURCE" "-k, --keep-going" "-0, --null" \
  "-m, --merge" "-n, --dry-run"; do
  check "help mentions $option" yes "$(grep -q -- "$option" "$work/out" && echo yes)"
done
check "help fits one screen of 80 columns and 24 lines" "yes yes" \
  "$([ "$(wc -l <"$work/out")" -le 24 ] && echo yes) $([ "$(wc -L <"$work/out")" -lt 80 ] && echo yes)"
usage_cases=(
  "|expected a source and a destination folder"
  "$src|expected a source and a destination folder"
  "--list|--list takes one folder"
  "--check $src $dst|--check takes one folder"
  "--frobnicate $src $dst|unknown option --frobnicate"
  "$src $dst extra|several SOURCE folders go with --merge only"
  "-0 $src $dst|--null goes with --list only"
  "-k --list $src|--keep-going goes with a conversion only"
  "--list --check $src|--list and --check cannot be combined"
  "--merge=yes $src $dst|--merge takes no value"
  "$src $dst --lang|--lang needs a value"
  "--lang=fr $src $dst|--lang takes one of en, ru, not fr"
  "--lang= $src $dst|--lang needs a value"
)
for case in "${usage_cases[@]}"; do
  args=${case%%|*}
  # shellcheck disable=SC2086
  "$bin" $args >"$work/out" 2>"$work/err"
  check "usage error [$args]" "2 ravelin-convert: ${case#*|}" "$? $(cat "$work/out")$(head -n 1 "$work/err")"
done
# An empty argument, as an unset variable gives, never stands for a folder.
for args in "|$dst" "$src|" "--list|" "--check|"; do
  "$bin" "${args%%|*}" "${args#*|}" >"$work/out" 2>"$work/err"
  check "empty argument [$args]" 2 "$?"
  check "empty argument [$args] says so" yes "$(grep -q 'argument is empty' "$work/err" && echo yes)"
done
# An option's value, after "=" or as the next argument.
mkdir "$work/lang"
expect "--lang=en" 0 "" "Converted 4 of 4 history files." --lang=en "$src" "$work/lang"
expect "--lang en" 0 "" "Converted 4 of 4 history files (4 unchanged)." --lang en "$src" "$work/lang"
mkdir "$work/-dash"
(cd "$work" && "$bin" -- src -dash >/dev/null 2>&1)
check "double dash" "0 4" "$? $(ls "$work/-dash" | wc -l)"

finish
