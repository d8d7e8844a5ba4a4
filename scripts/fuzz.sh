#!/usr/bin/env bash
# Runs every fuzz target for a bounded time: scripts/fuzz.sh [SECONDS per target, default 60].
# Builds with clang and libFuzzer into build-fuzz/; a finding is saved in build-fuzz/findings/
# and ends the script with a failure. Grown corpora stay in build-fuzz/corpus/.
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/setup.sh
source "$RAVELIN_ROOT/scripts/setup.sh"
seconds=${1:-60}

ravelin_install_missing clang libclang-rt-14-dev
build=$RAVELIN_ROOT/build-fuzz
CC=clang CXX=clang++ ravelin_build "$build" -DRAVELIN_FUZZ=ON -DRAVELIN_BUILD_TESTS=OFF \
  -DRAVELIN_BUILD_GUI=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo

status=0
for target in read_lines convert_lines convert_file merge_histories; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  cp -n "$RAVELIN_ROOT/tests/fuzz/corpus/$target/"* "$corpus/" 2>/dev/null || true
  echo "== $target: ${seconds}s"
  if ! "$build/tests/fuzz/fuzz_$target" "$corpus" -max_total_time="$seconds" -max_len=65536 \
      -artifact_prefix="$findings/" -print_final_stats=1 2>"$build/$target.log"; then
    status=1
    echo "FINDING in $target: see $build/$target.log and $findings/" >&2
  fi
  grep -E 'stat::number_of_executed_units|cov:' "$build/$target.log" | tail -2
done
exit $status
