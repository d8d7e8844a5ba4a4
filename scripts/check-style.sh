#!/usr/bin/env bash
# The habits CI holds the tree to, beside the tests: every C++ file formatted by the repository's
# .clang-format (clang-format 14, as Debian 12 has it) and every shell script free of
# the findings of shellcheck. Prints what is off and ends with 1; nothing is changed.
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/setup.sh
source "$RAVELIN_ROOT/scripts/setup.sh"
ravelin_install_missing clang-format shellcheck git
cd "$RAVELIN_ROOT"

status=0
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run -Werror "${sources[@]}"; then
  echo "check-style.sh: not formatted as .clang-format says (clang-format -i FILE mends it)" >&2
  status=1
fi
mapfile -t scripts < <(git ls-files '*.sh' run.sh test.sh .ci/run)
# Findings of severity "warning" and above; the style notes (info) are not held to.
if ! shellcheck -x -S warning "${scripts[@]}"; then
  echo "check-style.sh: shellcheck has findings" >&2
  status=1
fi
exit "$status"
