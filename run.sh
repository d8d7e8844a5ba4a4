#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/setup.sh
source "$RAVELIN_ROOT/scripts/setup.sh"

ravelin_install_missing
ravelin_build "$RAVELIN_ROOT/build"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  echo "The command line tool is at $RAVELIN_ROOT/build/src/ravelin-convert (try --help)." >&2
  exit 1
fi
exec "$RAVELIN_ROOT/build/src/ravelin"
