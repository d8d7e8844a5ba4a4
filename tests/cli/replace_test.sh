#!/usr/bin/env bash
# ravelin-convert over existing outputs, as a script sees it: a file that holds messages its
# history lacks, or that is no QIP history, is left alone and fails by name unless --replace
# says otherwise; one that loses nothing is replaced as it always was. Each kind of existing
# file with the command's default, --replace, --dry-run and both, bytes and exit codes checked.
set -u
# shellcheck source=expect.sh
source "$(dirname "${BASH_SOURCE[0]}")/expect.sh"

lead='1\r\n2\r\n3\r\n4\r\n5\r\n'
fox_1='--->>>---\r\n#Fox%%%%24.12.2007 18:05:33%%%%\r\nHello!\r\n'
fox_2='---<<<---\r\n#Me%%%%24.12.2007 18:06:10%%%%\r\nHi\r\n'
qip_1='-------------------------------------->-\r\nFox (18:05:33 24/12/2007)\r\nHello!\r\n'
qip_2='--------------------------------------<-\r\nMe (18:06:10 24/12/2007)\r\nHi\r\n'
own='--------------------------------------<-\r\nMe (18:05:40 24/12/2007)\r\nwritten in QIP\r\n'

src=$work/src
mkdir -p "$src"
# NAME HISTORY EXISTING LOST: each history, the output that exists before the run, and what a
# replacement loses of it ("" nothing, N messages, "not QIP"). g_cut's file begins the new
# output but ends inside its first message, which the history holds longer.
cases=(
  "a_shorter|$fox_1$fox_2|$qip_1|"
  "b_same|$fox_1$fox_2|$qip_1$qip_2|"
  "c_interleaved|$fox_1$fox_2|$qip_1$own$qip_2|1"
  "d_twice|$fox_1$fox_1$fox_2|$qip_1$qip_1$qip_1$qip_2|1"
  "e_notes|$fox_1|notes\r\n|not QIP"
  "f_empty|$fox_1||"
  "g_cut|$fox_1$fox_2|${qip_1%Hello!\\r\\n}|1"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name history _ _ <<<"$c"
  printf -- "$lead$history" > "$src/D[i]Chat_hist_$name.txt"
done

# fill FOLDER: the existing outputs of every case.
fill() {
  rm -rf "$1"
  mkdir -p "$1"
  local c name existing
  for c in "${cases[@]}"; do
    IFS='|' read -r name _ existing _ <<<"$c"
    printf -- "$existing" > "$1/$name.txt"
  done
}
# The bytes of each case's output after a run: "new" (its conversion) or "old".
outputs_are() {
  local folder=$1 c name history existing kept=()
  for c in "${cases[@]}"; do
    IFS='|' read -r name history existing _ <<<"$c"
    if [ "$(hex "$folder/$name.txt")" == "$(printf -- "$existing" | hex)" ]; then
      kept+=(old)
    else
      kept+=(new)
    fi
  done
  echo "${kept[*]}"
}
refusals() {  # the lines a run that refuses prints for the folder $1
  echo "ravelin-convert: $1/c_interleaved.txt: not replaced: it holds 1 message that the history lacks (--merge combines them, --replace replaces)"
  echo "ravelin-convert: $1/d_twice.txt: not replaced: it holds 1 message that the history lacks (--merge combines them, --replace replaces)"
  echo "ravelin-convert: $1/e_notes.txt: not replaced: not a QIP history (--replace replaces)"
  echo "ravelin-convert: $1/g_cut.txt: not replaced: it holds 1 message that the history lacks (--merge combines them, --replace replaces)"
}

out=$work/out_default
fill "$out"
expect "by default, with -k" 1 "" "$(refusals "$out")
Converted 3 of 7 history files (1 unchanged), 4 not replaced." -k "$src" "$out"
check "by default: what is left alone" "new old old old old new old" "$(outputs_are "$out")"
check "a replacement that loses nothing holds the conversion" \
  "$(printf -- "$qip_1$qip_2" | hex)" "$(hex "$out/a_shorter.txt")"

fill "$out"
expect "by default, the first refusal ends the run" 1 "" \
  "$(refusals "$out" | head -1)
Converted 2 of 7 history files (1 unchanged)." "$src" "$out"
check "nothing after it is written" "new old old old old old old" "$(outputs_are "$out")"

out=$work/out_replace
fill "$out"
expect "with --replace" 0 "" "Converted 7 of 7 history files (1 unchanged)." --replace "$src" "$out"
check "with --replace every output is the conversion" "new old new new new new new" \
  "$(outputs_are "$out")"
check "a file QIP wrote is replaced whole" "$(printf -- "$qip_1$qip_2" | hex)" \
  "$(hex "$out/c_interleaved.txt")"

out=$work/out_plan
fill "$out"
plan="replace	$out/a_shorter.txt
unchanged	$out/b_same.txt
replace	$out/f_empty.txt"
expect "a dry run tells the refusals as the run would" 1 "$plan" \
  "$(refusals "$out")
Read 3 of 7 history files, 4 not replaced, nothing written." -n -k "$src" "$out"
# A dry run looks at every history, -k or not: a plan that stopped at the first refusal would
# hide those after it.
expect "a dry run goes on past a refusal" 1 "$plan" "$(refusals "$out")
Read 3 of 7 history files, 4 not replaced, nothing written." -n "$src" "$out"
expect "a dry run with --replace tells what goes" 0 \
  "replace	$out/a_shorter.txt
unchanged	$out/b_same.txt
replace -1	$out/c_interleaved.txt
replace -1	$out/d_twice.txt
replace -1	$out/e_notes.txt
replace	$out/f_empty.txt
replace -1	$out/g_cut.txt" \
  "Read 7 of 7 history files, nothing written." -n -r "$src" "$out"
check "dry runs write nothing" "old old old old old old old" "$(outputs_are "$out")"

# A merge is what the refusal points to: QIP's own message stays, the history's are there.
out=$work/out_merge
fill "$out"
mkdir -p "$work/one"
cp "$src/D[i]Chat_hist_c_interleaved.txt" "$work/one/"
expect "--merge keeps QIP's own message" 0 "" \
  "Merged 1 of 1 history file: 0 messages added, 2 already there." -m "$work/one" "$out"
check "the merged file is the file as it was" "$(printf -- "$qip_1$own$qip_2" | hex)" \
  "$(hex "$out/c_interleaved.txt")"

expect "--merge and --replace together" 2 "" \
  "ravelin-convert: --merge and --replace cannot be combined
$(sed -n 1,4p <("$bin" --help))" -m -r "$src" "$out"
finish
