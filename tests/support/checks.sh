# Sourced by the tests written in bash: a temporary folder $work, removed at the end, and the
# checks of scripts/checks.sh (`check NAME EXPECTED ACTUAL`, `check_that DESCRIPTION COMMAND...`
# and `finish`, which prints the closing line and gives the status).
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
# shellcheck source=../../scripts/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/checks.sh"
