#!/usr/bin/env bash
# Measures ravelin-convert against cat and cp, the window's code path against ravelin-convert,
# peak memory, and the core's micro-benchmarks; prints a table of medians.
#   scripts/bench.sh            (RUNS=N for more or fewer runs each, default 10)
# Builds into build-bench/ and generates its corpora in a temporary folder.
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/setup.sh
source "$RAVELIN_ROOT/scripts/setup.sh"
runs=${RUNS:-10}

ravelin_install_missing libbenchmark-dev hyperfine time
build=$RAVELIN_ROOT/build-bench
ravelin_build "$build" -DRAVELIN_BUILD_BENCH=ON -DRAVELIN_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
convert=$build/src/ravelin-convert
work=$(mktemp -d "${TMPDIR:-/tmp}/ravelin-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{big,small,out,copy}

echo "Generating: one history of 100 MiB, 2000 histories of 16 KiB ..." >&2
"$build/bench/make_histories" "$work/big" 1 $((100 * 1024 * 1024))
"$build/bench/make_histories" "$work/small" 2000 $((16 * 1024))

# median COMMAND_A COMMAND_B: runs both side by side, prints their medians in seconds.
median() {
  hyperfine --style none --warmup 2 --runs "$runs" \
    --prepare "rm -rf '$work/out' '$work/copy'; mkdir '$work/out' '$work/copy'" \
    --export-csv "$work/times.csv" "$1" "$2" >/dev/null
  awk -F, 'NR > 1 { printf "%s ", $4 } END { print "" }' "$work/times.csv"
}

row() {  # row NAME OURS REFERENCE REFERENCE_NAME TARGET
  awk -v name="$1" -v a="$2" -v b="$3" -v ref="$4" -v target="$5" 'BEGIN {
    ratio = a / b
    printf "| %-34s | %9.1f ms | %-24s %9.1f ms | %5.2fx | <= %sx | %s |\n", name, a * 1000, ref,
      b * 1000, ratio, target, (ratio <= target ? "met" : "NOT met") }'
}

echo "Measuring ($runs runs each) ..." >&2
read -r big_ours big_cat < <(median "$convert '$work/big' '$work/out'" \
  "cat '$work/big/D[i]Chat_hist_00000.txt' > '$work/out/cat.txt'")
read -r small_ours small_cp < <(median "$convert '$work/small' '$work/out'" \
  "cp -rT '$work/small' '$work/copy'")
read -r window_ours window_cli < <(median \
  "QT_QPA_PLATFORM=offscreen $build/bench/window_run '$work/small' '$work/out'" \
  "$convert '$work/small' '$work/out'")
rm -rf "$work/out" && mkdir "$work/out"
peak_kib=$(/usr/bin/time -f %M "$convert" "$work/big" "$work/out" 2>&1 >/dev/null | tail -n 1)
baseline_kib=$(/usr/bin/time -f %M "$convert" "$work/out" "$work/copy" 2>&1 >/dev/null | tail -n 1)
file_kib=$(($(stat -c %s "$work/big/D[i]Chat_hist_00000.txt") / 1024))

echo
echo "| case                               | ours         | reference                              | ratio  | target | |"
echo "|------------------------------------|--------------|----------------------------------------|--------|--------|-|"
row "one 100 MiB history" "$big_ours" "$big_cat" "cat" 1.5
row "2000 histories of 16 KiB" "$small_ours" "$small_cp" "cp" 2
row "2000 histories, window code path" "$window_ours" "$window_cli" "ravelin-convert" 1.2
awk -v peak="$peak_kib" -v base="$baseline_kib" -v file="$file_kib" 'BEGIN {
  ratio = (peak - base) / file
  printf "| %-34s | %9.1f MiB | %-24s %9.1f MiB | %5.2fx | <= 1.5x | %s |\n", "peak memory, 100 MiB history",
    peak / 1024, "file size", file / 1024, ratio, (ratio <= 1.5 ? "met" : "NOT met")
  printf "(peak memory less the baseline of a run over an empty folder, %.1f MiB)\n", base / 1024 }'
echo
echo "Micro-benchmarks:"
"$build/bench/micro_bench" --benchmark_min_time=0.3 2>/dev/null | grep -E '^BM_|^Benchmark|^-'
