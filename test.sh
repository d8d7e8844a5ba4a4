#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, headless.
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/setup.sh
source "$RAVELIN_ROOT/scripts/setup.sh"

ravelin_install_missing
ravelin_build "$RAVELIN_ROOT/build"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$RAVELIN_ROOT/build" --output-on-failure --parallel "$(nproc)"
