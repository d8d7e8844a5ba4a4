#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, headless: once as built for use, and
# once more for the core and ravelin-convert with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/setup.sh
source "$RAVELIN_ROOT/scripts/setup.sh"

# What the tests use beyond the build: fusefat and dosfstools, a FAT file system as on a USB
# stick; bsdextrautils, col, which makes the man page plain text; gettext, which checks the
# catalogue of texts (po/).
ravelin_install_missing fusefat dosfstools bsdextrautils gettext
export QT_QPA_PLATFORM=offscreen

ravelin_build "$RAVELIN_ROOT/build"
ctest --test-dir "$RAVELIN_ROOT/build" --output-on-failure --parallel "$(nproc)"

ravelin_build "$RAVELIN_ROOT/build-sanitize" -DRAVELIN_SANITIZE=ON -DRAVELIN_BUILD_GUI=OFF \
  -DCMAKE_BUILD_TYPE=Debug
ctest --test-dir "$RAVELIN_ROOT/build-sanitize" --output-on-failure --parallel "$(nproc)"
