#!/usr/bin/env bash
# Measures ravelin-convert against cat, dd, cp and rsync, the windows' run and listing against the
# command's (the Win32 window under Wine against ravelin-convert.exe), the window's start to its first paint, peak memory and the window's longest pause, and runs the
# core's micro-benchmarks. Each pair is timed side by side in three interleaved rounds (A and B
# in one hyperfine call per round); a row gives the median of the three rounds' ratios of
# medians and their spread, so that one busy moment of the machine does not decide it.
#   scripts/bench.sh            (RUNS=N runs of each command in a round, default 5)
# Builds into build-bench/ and generates its corpora in a temporary folder (about 2.5 GB).
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/setup.sh
source "$RAVELIN_ROOT/scripts/setup.sh"
# shellcheck source=scripts/xvfb.sh
source "$RAVELIN_ROOT/scripts/xvfb.sh"
# shellcheck source=scripts/wine.sh
source "$RAVELIN_ROOT/scripts/wine.sh"
runs=${RUNS:-5}
rounds=3

ravelin_install_missing libbenchmark-dev hyperfine time rsync xvfb xauth g++-mingw-w64-x86-64 \
  wine64 fonts-wine
build=$RAVELIN_ROOT/build-bench
ravelin_build "$build" -DRAVELIN_BUILD_BENCH=ON -DRAVELIN_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ravelin_build "$build-win" -DCMAKE_TOOLCHAIN_FILE="$RAVELIN_ROOT/cmake/mingw-w64.cmake" \
  -DRAVELIN_BUILD_BENCH=ON -DRAVELIN_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
convert=$build/src/ravelin-convert
window=$build/bench/window_run
convert_exe=$build-win/src/ravelin-convert.exe
window_win32=$build-win/bench/window_run_win32.exe
work=$(mktemp -d "${TMPDIR:-/tmp}/ravelin-bench.XXXXXX")
trap '"${wineserver:-true}" -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
make_histories() { "$build/bench/make_histories" "$@"; }
lead='DiChat history\r\nContact\r\nUIN 123456789\r\n\r\n==========\r\n'

echo "Generating the corpora ..." >&2
mkdir -p "$work"/{big,huge,empty_lines,single_line,header_line,small,small_other,h3000,h10k,h100k,none}
mkdir -p "$work"/{other,merged}
make_histories "$work/big" 1 $((100 * 1024 * 1024))
# Another copy's 10 MiB of other messages (another seed), merged into the big one's conversion:
# the QIP history that the big history is then merged into again.
make_histories "$work/other" 1 $((10 * 1024 * 1024)) 2009
"$convert" "$work/big" "$work/merged" 2>/dev/null
"$convert" --merge "$work/other" "$work/merged" 2>/dev/null
make_histories "$work/huge" 1 $((1024 * 1024 * 1024))
head -c $((100 * 1024 * 1024)) /dev/zero | tr '\0' '\n' >"$work/empty_lines/D[i]Chat_hist_e.txt"
{ printf "$lead"; head -c $((100 * 1024 * 1024)) /dev/zero | tr '\0' 'x'; printf '\r\n'; } \
  >"$work/single_line/D[i]Chat_hist_s.txt"
{ printf "$lead"'--->>>---\r\n#'; head -c $((100 * 1024 * 1024)) /dev/zero | tr '\0' 'n'
  printf '%%%%24.12.2007 18:05:33%%%%\r\n'; } >"$work/header_line/D[i]Chat_hist_h.txt"
make_histories "$work/small" 2000 $((16 * 1024))
# The same names with one more message: their outputs differ from the conversions in place
# and hold all of their messages, so they replace them.
for f in "$work/small"/*; do
  { cat "$f"; printf -- '--->>>---\r\n#Fox%%%%24.12.2007 23:59:59%%%%\r\none more\r\n'; } \
    >"$work/small_other/$(basename "$f")"
done
make_histories "$work/h3000" 3000 1024
make_histories "$work/h10k" 10000 1024
# A history and a QIP history of COUNT messages each, all of one second, none in both; and a QIP
# history of COUNT messages whose dates the merge cannot read (day and month written with dots).
one_second() {  # one_second FOLDER COUNT
  mkdir -p "$1/history" "$1/qip" "$1/undated"
  awk -v n="$2" 'BEGIN { printf "1\r\n2\r\n3\r\n4\r\n5\r\n"
    for (i = 0; i < n; i++) printf "--->>>---\r\n#Owl%%%%24.12.2007 10:00:00%%%%\r\nnew %d\r\n", i }' \
    >"$1/history/D[i]Chat_hist_s.txt"
  for folder in qip undated; do
    awk -v n="$2" -v date="$([[ $folder == qip ]] && echo 24/12/2007 || echo 24.12.2007)" 'BEGIN {
      for (i = 0; i < n; i++)
        printf "-------------------------------------->-\r\nFox (10:00:00 %s)\r\nold %d\r\n", date, i }' \
      >"$1/$folder/s.txt"
  done
}
one_second "$work/second1m" 1000000
one_second "$work/second4m" 4000000
make_histories "$work/h100k" 100000 1024
mkdir -p "$work/template" "$work/same"
"$convert" "$work/small" "$work/template" 2>/dev/null
"$convert" "$work/small" "$work/same" 2>/dev/null
cp -a "$work/small" "$work/same_copy"
# The corpora reach the disk now, so that no row's flush pays for writing them.
sync

# A real X server for the window's rows; the offscreen platform would skip the drawing.
ravelin_start_xvfb 1024x768x24
unset QT_QPA_PLATFORM
ravelin_start_wine "$work"
wine_run="'$wine'"

# medians PREPARE A B: one round of RUNS runs of each, side by side; their medians in ms.
medians() {
  hyperfine --style none --warmup 1 --runs "$runs" --prepare "$1" --export-csv "$work/t.csv" \
    "$2" "$3" >/dev/null 2>&1
  awk -F, 'NR > 1 { printf "%s ", $4 * 1000 } END { print "" }' "$work/t.csv"
}
# The outputs of the run before are removed, untimed, so that neither side pays for the dirty
# pages of the other.
fresh="rm -rf '$work/out' '$work/copy'; mkdir '$work/out' '$work/copy'"

# row NAME TARGET REFERENCE_NAME A_MS B_MS RATIOS...: one line of the table.
row() {
  local name=$1 target=$2 ref=$3 a=$4 b=$5
  shift 5
  printf '%s\n' "$@" | sort -g | awk -v name="$name" -v target="$target" -v ref="$ref" \
    -v a="$a" -v b="$b" '{ r[NR] = $1 } END {
      printf "| %-46s | %9.1f ms | %-26s %9.1f ms | %5.2fx (%.2f-%.2f) | <= %sx | %s |\n",
        name, a, ref, b, r[2], r[1], r[3], target, (r[2] <= target ? "met" : "NOT met") }'
}
# rounds_row NAME TARGET REFERENCE_NAME MEASURE...: three rounds of MEASURE, which prints the
# medians of one round in ms (ours, then the reference's), and the row.
rounds_row() {
  local name=$1 target=$2 ref=$3 ratios=() ma mb sum_a=0 sum_b=0
  shift 3
  for _ in $(seq "$rounds"); do
    read -r ma mb < <("$@")
    ratios+=("$(awk -v a="$ma" -v b="$mb" 'BEGIN { print a / b }')")
    sum_a=$(awk -v s="$sum_a" -v x="$ma" 'BEGIN { print s + x }')
    sum_b=$(awk -v s="$sum_b" -v x="$mb" 'BEGIN { print s + x }')
  done
  row "$name" "$target" "$ref" "$(awk -v s="$sum_a" -v n="$rounds" 'BEGIN { print s / n }')" \
    "$(awk -v s="$sum_b" -v n="$rounds" 'BEGIN { print s / n }')" "${ratios[@]}"
}
# pair NAME TARGET REFERENCE_NAME PREPARE A B: A and B timed whole by hyperfine.
pair() { rounds_row "$1" "$2" "$3" medians "$4" "$5" "$6"; }
median_of() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# window_medians PREPARE WINDOW COMMAND: one round; WINDOW prints the time it measured itself,
# in ms, and COMMAND is timed whole by hyperfine.
window_medians() {
  local w c
  w=$(for _ in $(seq "$runs"); do
    eval "$1"
    eval "$2" 2>/dev/null
  done | median_of)
  read -r c _ < <(medians "$1" "$3" true)
  echo "$w $c"
}
# window_pair NAME TARGET REFERENCE_NAME PREPARE WINDOW COMMAND: three rounds, the row.
window_pair() { rounds_row "$1" "$2" "$3" window_medians "$4" "$5" "$6"; }

echo "Measuring ($rounds rounds of $runs runs each) ..." >&2
table=$work/table
big="$work/big/D[i]Chat_hist_00000.txt"
{
  pair "one 100 MiB history, new output" 1.6 "cat" "$fresh" \
    "$convert '$work/big' '$work/out'" "cat '$big' > '$work/out/cat.txt'"
  pair "one 100 MiB history, new output" 1.5 "dd bs=256K" "$fresh" \
    "$convert '$work/big' '$work/out'" "dd if='$big' of='$work/out/dd.txt' bs=256K status=none"
  pair "2000 histories of 16 KiB, empty folder" 0.8 "cp" "$fresh" \
    "$convert '$work/small' '$work/out'" "cp -rT '$work/small' '$work/copy'"
  # rsync as a careful user copies folders: each file under a temporary name, then renamed.
  pair "2000 histories of 16 KiB, empty folder" 0.45 "rsync -a" "$fresh" \
    "$convert '$work/small' '$work/out'" "rsync -a '$work/small/' '$work/copy/'"
  pair "the same 2000 again (unchanged outputs)" 1.2 "cp over copies" "true" \
    "$convert '$work/small' '$work/same'" "cp -rT '$work/small' '$work/same_copy'"
  # Without --replace an output that differs is looked at before it is replaced: what that
  # look costs, against the same run with --replace, which replaces without looking.
  pair "the same 2000 again (unchanged outputs)" 1.15 "with --replace" "true" \
    "$convert '$work/small' '$work/same'" "$convert -r '$work/small' '$work/same'"
  # The folders are set back to the shorter copies' conversions before each run, and those
  # reach the disk first, as outputs of an earlier day would have.
  back="rm -rf '$work/out' '$work/copy'; cp -a '$work/template' '$work/out'; cp -a '$work/small' '$work/copy'; sync"
  pair "2000 replacing 2000 changed outputs" 1.0 "cp over copies" "$back" \
    "$convert '$work/small_other' '$work/out'" "cp -rT '$work/small_other' '$work/copy'"
  # The same with each file flushed before its rename, as the conversion does.
  pair "2000 replacing 2000 changed outputs" 0.35 "rsync -a -I --fsync" "$back" \
    "$convert '$work/small_other' '$work/out'" "rsync -a -I --fsync '$work/small_other/' '$work/copy/'"
  pair "2000 replacing 2000 changed outputs" 1.15 "with --replace" "$back" \
    "$convert '$work/small_other' '$work/out'" "$convert -r '$work/small_other' '$work/out'"
  # Every message of the history is there already: the merge reads both files, writes nothing.
  pair "merge 100 MiB into its conversion + 10 MiB" 1.5 "conversion" "$fresh" \
    "$convert --merge '$work/big' '$work/merged'" "$convert '$work/big' '$work/out'"
  # A million messages of one second, and four million: the merge's time grows as they do (a
  # dry run: both files read and merged, nothing written).
  pair "merge 4 M messages of one second, dry run" 4.4 "1 M of them" true \
    "$convert -mn '$work/second4m/history' '$work/second4m/qip'" \
    "$convert -mn '$work/second1m/history' '$work/second1m/qip'"
  pair "merge into 4 M undated messages, dry run" 4.4 "1 M of them" true \
    "$convert -mn '$work/second4m/history' '$work/second4m/undated'" \
    "$convert -mn '$work/second1m/history' '$work/second1m/undated'"
  pair "100,000 histories of 1 KiB (against 10,000)" 12 "10,000 of them" "$fresh" \
    "$convert '$work/h100k' '$work/out'" "$convert '$work/h10k' '$work/out'"
  # The windows' run and listing, from the press to the last repaint, timed inside the
  # program, against the command's whole run over the same folder.
  window_pair "2000 histories, the window's run (Xvfb)" 1.05 "ravelin-convert" "$fresh" \
    "'$window' run '$work/small' '$work/out'" "$convert '$work/small' '$work/out'"
  window_pair "3000 histories, the window's listing (Xvfb)" 1.5 "ravelin-convert --list" true \
    "'$window' list '$work/h3000'" "$convert --list '$work/h3000' >/dev/null"
  # The same under Wine: the Win32 window against ravelin-convert.exe, both Windows programs.
  window_pair "2000 histories, Win32 window's run (Wine)" 1.15 "ravelin-convert.exe" "$fresh" \
    "$wine_run '$window_win32' run 'Z:$work/small' 'Z:$work/out'" \
    "$wine_run '$convert_exe' 'Z:$work/small' 'Z:$work/out'"
  window_pair "3000 histories, Win32 window's listing (Wine)" 1.5 "ravelin-convert.exe --list" \
    true "$wine_run '$window_win32' list 'Z:$work/h3000'" \
    "$wine_run '$convert_exe' --list 'Z:$work/h3000' >/dev/null"
} | tee "$table" >&2

peak() {  # peak SOURCE [DESTINATION [OPTION...]]: peak resident memory of a conversion, in KiB
  rm -rf "$work/out" && mkdir "$work/out"
  local options=("${@:3}")
  /usr/bin/time -f %M "$convert" "${options[@]}" "$1" "${2:-$work/out}" 2>&1 >/dev/null |
    tail -n 1
}
peak_merge() {  # peak_merge SOURCE QIP_FOLDER: the same for a merge into a copy of that folder
  rm -rf "$work/out" && cp -a "$2" "$work/out"
  /usr/bin/time -f %M "$convert" --merge "$1" "$work/out" 2>&1 >/dev/null | tail -n 1
}
baseline_kib=$(peak "$work/none")
memory_rows=()
for corpus in "1 GiB history:huge" "100 MiB of empty lines:empty_lines" \
  "100 MiB single line:single_line" "100 MiB header line:header_line" \
  "the merge above:big:merged" \
  "a merge of 1 M messages of one second:second1m/history:copy:second1m/qip" \
  "a merge of 4 M messages of one second:second4m/history:copy:second4m/qip" \
  "a merge into 4 M undated messages:second4m/history:copy:second4m/undated"; do
  IFS=: read -r _ source destination <<<"$corpus"
  if [[ $destination == copy:* ]]; then
    kib=$(peak_merge "$work/$source" "$work/${destination#copy:}")
  elif [[ -n $destination ]]; then
    kib=$(peak "$work/$source" "$work/$destination" --merge)
  else
    kib=$(peak "$work/$source")
  fi
  memory_rows+=("$(awk -v name="peak memory, ${corpus%%:*}" -v k="$kib" \
    -v base="$baseline_kib" 'BEGIN { m = (k - base) / 1024
      printf "| %-46s | %8.1f MiB | %-39s | %17s | <= 4 MiB | %s |\n", name, m, "", "",
        (m <= 4 ? "met" : "NOT met") }')")
done
rm -rf "$work/out" && mkdir "$work/out"
pause_ms=$("$window" pause "$work/huge" "$work/out" 2>/dev/null)
starts=$(for _ in $(seq "$runs"); do
  RAVELIN_BENCH_START=$(date +%s%N) "$window" start 2>/dev/null
done)
start_part() { echo "$starts" | awk -v f="$1" '{ print $f }' | median_of; }

echo
echo "| case                                           | ours         | reference                               | ratio (spread)     | target | |"
echo "|------------------------------------------------|--------------|-----------------------------------------|--------------------|--------|-|"
cat "$table"
printf '%s\n' "${memory_rows[@]}"
awk -v pause="$pause_ms" 'BEGIN {
  printf "| %-46s | %9.1f ms | %-39s | %17s | <= 100 ms | %s |\n",
    "longest pause of the window, 1 GiB history", pause, "", "", (pause <= 100 ? "met" : "NOT met") }'
echo "(peak memory: above a run over an empty folder, $(awk -v b="$baseline_kib" 'BEGIN { printf "%.1f", b / 1024 }') MiB)"
echo
echo "The window's start to its first paint (Xvfb), medians of $runs: $(start_part 1) ms in all:" \
  "$(start_part 2) ms to main() (loading the program and its libraries)," \
  "$(start_part 3) ms making the application (Qt, the display connection)," \
  "$(start_part 4) ms making the window and its controls," \
  "$(start_part 5) ms to its first paint."
echo
echo "Micro-benchmarks:"
"$build/bench/micro_bench" --benchmark_min_time=0.3 2>/dev/null | grep -E '^BM_|^Benchmark|^-'
