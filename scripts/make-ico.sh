#!/usr/bin/env bash
# Remakes src/app/win32/ravelin.ico, the Windows build's icon, from the drawing of the Linux
# icon (src/ui/app_icon.cpp). The cross build has no Qt to draw it, so the file is kept in the
# sources; run this after changing the drawing and commit the new file.
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/setup.sh
source "$RAVELIN_ROOT/scripts/setup.sh"

ravelin_install_missing
cmake -S "$RAVELIN_ROOT" -B "$RAVELIN_ROOT/build" >/dev/null
cmake --build "$RAVELIN_ROOT/build" --parallel "$(nproc)" --target ravelin_make_ico
"$RAVELIN_ROOT/build/src/ravelin_make_ico" "$RAVELIN_ROOT/src/app/win32/ravelin.ico"
echo "Wrote src/app/win32/ravelin.ico"
