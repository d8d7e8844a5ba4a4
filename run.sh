#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/setup.sh
source "$RAVELIN_ROOT/scripts/setup.sh"

ravelin_install_missing
ravelin_build "$RAVELIN_ROOT/build"
exec "$RAVELIN_ROOT/build/src/ravelin-convert" --help
