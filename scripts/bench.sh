#!/usr/bin/env bash
# Measures ravelin-convert against cat and cp, the window's code path against ravelin-convert
# (under a real X server), peak memory, the window's longest pause during a large history, and
# the core's micro-benchmarks; prints a table of medians, side by side in one run.
#   scripts/bench.sh            (RUNS=N for more or fewer runs each, default 10)
# Builds into build-bench/ and generates its corpora in a temporary folder (about 1.5 GB).
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/setup.sh
source "$RAVELIN_ROOT/scripts/setup.sh"
# shellcheck source=scripts/xvfb.sh
source "$RAVELIN_ROOT/scripts/xvfb.sh"
runs=${RUNS:-10}

ravelin_install_missing libbenchmark-dev hyperfine time xvfb xauth
build=$RAVELIN_ROOT/build-bench
ravelin_build "$build" -DRAVELIN_BUILD_BENCH=ON -DRAVELIN_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
convert=$build/src/ravelin-convert
window=$build/bench/window_run
work=$(mktemp -d "${TMPDIR:-/tmp}/ravelin-bench.XXXXXX")
cleanup() {
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work"/{big,huge,empty_lines,small,small_other,other,merged,out,copy,none}

echo "Generating: histories of 100 MiB and 1 GiB, 100 MiB of empty lines, 2000 of 16 KiB ..." >&2
"$build/bench/make_histories" "$work/big" 1 $((100 * 1024 * 1024))
# Another copy's 10 MiB of other messages (another seed), merged into the big one's conversion:
# the QIP history that the big history is then merged into again.
"$build/bench/make_histories" "$work/other" 1 $((10 * 1024 * 1024)) 2009
"$convert" "$work/big" "$work/merged" 2>/dev/null
"$convert" --merge "$work/other" "$work/merged" 2>/dev/null
"$build/bench/make_histories" "$work/huge" 1 $((1024 * 1024 * 1024))
head -c $((100 * 1024 * 1024)) /dev/zero | tr '\0' '\n' >"$work/empty_lines/D[i]Chat_hist_e.txt"
"$build/bench/make_histories" "$work/small" 2000 $((16 * 1024))
# The same names with other contents: outputs that differ from what is in place.
for f in "$work/small"/*; do
  { cat "$f"; printf 'one more line\r\n'; } >"$work/small_other/$(basename "$f")"
done

# The corpora reach the disk now, so that no row's flush pays for writing them.
sync

# A real X server for the window's rows.
ravelin_start_xvfb 1024x768x24
unset QT_QPA_PLATFORM

# median PREPARE COMMAND_A COMMAND_B: runs both side by side, prints their medians in seconds.
median() {
  hyperfine --style none --warmup 2 --runs "$runs" --prepare "$1" \
    --export-csv "$work/times.csv" "$2" "$3" >/dev/null
  awk -F, 'NR > 1 { printf "%s ", $4 } END { print "" }' "$work/times.csv"
}
fresh="rm -rf '$work/out' '$work/copy'; mkdir '$work/out' '$work/copy'"

row() {  # row NAME OURS REFERENCE REFERENCE_NAME TARGET
  awk -v name="$1" -v a="$2" -v b="$3" -v ref="$4" -v target="$5" 'BEGIN {
    ratio = a / b
    printf "| %-44s | %9.1f ms | %-16s %9.1f ms | %5.2fx | <= %sx | %s |\n", name, a * 1000, ref,
      b * 1000, ratio, target, (ratio <= target ? "met" : "NOT met") }'
}

echo "Measuring ($runs runs each) ..." >&2
read -r big_ours big_cat < <(median "$fresh" "$convert '$work/big' '$work/out'" \
  "cat '$work/big/D[i]Chat_hist_00000.txt' > '$work/out/cat.txt'")
read -r small_ours small_cp < <(median "$fresh" "$convert '$work/small' '$work/out'" \
  "cp -rT '$work/small' '$work/copy'")
# Unchanged outputs: both write into a folder that already holds what they would write.
mkdir -p "$work/same" "$work/template"
"$convert" "$work/small" "$work/same" 2>/dev/null
cp -rT "$work/small" "$work/same_copy"
read -r same_ours same_cp < <(median "true" "$convert '$work/small' '$work/same'" \
  "cp -rT '$work/small' '$work/same_copy'")
# Replacing different outputs: the folders are set back to the other contents before each run,
# and those reach the disk first, as outputs of an earlier day would have.
"$convert" "$work/small_other" "$work/template" 2>/dev/null
read -r replace_ours replace_cp < <(median \
  "rm -rf '$work/out' '$work/copy'; cp -a '$work/template' '$work/out'; cp -a '$work/small_other' '$work/copy'; sync" \
  "$convert '$work/small' '$work/out'" "cp -rT '$work/small' '$work/copy'")
read -r window_ours window_cli < <(median "$fresh" "$window '$work/small' '$work/out'" \
  "$convert '$work/small' '$work/out'")
# Every message of the history is there already: the merge reads both files and writes nothing.
read -r merge_ours merge_plain < <(median "$fresh" "$convert --merge '$work/big' '$work/merged'" \
  "$convert '$work/big' '$work/out'")

peak() {  # peak SOURCE [DESTINATION [OPTION...]]: peak resident memory of a conversion, in KiB
  rm -rf "$work/out" && mkdir "$work/out"
  local options=("${@:3}")
  /usr/bin/time -f %M "$convert" "${options[@]}" "$1" "${2:-$work/out}" 2>&1 >/dev/null |
    tail -n 1
}
baseline_kib=$(peak "$work/none")
huge_kib=$(peak "$work/huge")
empty_kib=$(peak "$work/empty_lines")
merge_kib=$(peak "$work/big" "$work/merged" --merge)
rm -rf "$work/out" && mkdir "$work/out"
pause_ms=$(RAVELIN_BENCH_PAUSE=1 "$window" "$work/huge" "$work/out")

echo
echo "| case                                         | ours         | reference                     | ratio  | target | |"
echo "|----------------------------------------------|--------------|-------------------------------|--------|--------|-|"
row "one 100 MiB history, new output" "$big_ours" "$big_cat" "cat" 2.5
row "2000 histories of 16 KiB, empty folder" "$small_ours" "$small_cp" "cp" 1.2
row "the same 2000 again (unchanged outputs)" "$same_ours" "$same_cp" "cp over copies" 1.2
row "2000 replacing 2000 different outputs" "$replace_ours" "$replace_cp" "cp over copies" 1.6
row "2000 histories, window code path (Xvfb)" "$window_ours" "$window_cli" "ravelin-convert" 1.15
row "merge 100 MiB into its conversion + 10 MiB" "$merge_ours" "$merge_plain" "conversion" 2.5
awk -v base="$baseline_kib" -v huge="$huge_kib" -v empty="$empty_kib" -v merge="$merge_kib" \
  -v pause="$pause_ms" 'BEGIN {
  h = (huge - base) / 1024; e = (empty - base) / 1024; m = (merge - base) / 1024
  printf "| %-44s | %8.1f MiB | %-29s | %6s | <= 8 MiB | %s |\n", "peak memory above baseline, 1 GiB history", h, "", "", (h <= 8 ? "met" : "NOT met")
  printf "| %-44s | %8.1f MiB | %-29s | %6s | <= 8 MiB | %s |\n", "peak memory above baseline, 100 MiB of LF", e, "", "", (e <= 8 ? "met" : "NOT met")
  printf "| %-44s | %8.1f MiB | %-29s | %6s | <= 8 MiB | %s |\n", "peak memory above baseline, the merge above", m, "", "", (m <= 8 ? "met" : "NOT met")
  printf "| %-44s | %9.1f ms | %-29s | %6s | <= 100 ms | %s |\n", "longest pause of the window, 1 GiB history", pause, "", "", (pause <= 100 ? "met" : "NOT met")
  printf "(baseline: a run over an empty folder, %.1f MiB)\n", base / 1024 }'
echo
echo "Micro-benchmarks:"
"$build/bench/micro_bench" --benchmark_min_time=0.3 2>/dev/null | grep -E '^BM_|^Benchmark|^-'
