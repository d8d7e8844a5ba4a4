#!/usr/bin/env bash
# The layers of src/ include only what lies beneath them, so that each builds as its own target
# (src/CMakeLists.txt): platform <- common <- textio <- convert <- the front ends (cli, ui, app).
# The front ends reach the engine through its contract alone: convert/engine.h and
# convert/display_name.h. A line naming each include that breaks this, and exit 1.
#   SRC=src bash layers_test.sh
set -u
: "${SRC:?}"
# shellcheck source=../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

contract='convert/(engine|display_name)\.h'
allowed_for() {  # allowed_for LAYER: an extended regex of what its files may include
  case $1 in
    platform) echo '^platform/' ;;
    common) echo '^(common|platform)/' ;;
    textio) echo '^(textio|common|platform)/' ;;
    convert) echo '^(convert|textio|common|platform)/' ;;
    cli) echo "^(cli/|app/version\\.h$|$contract$|common/|platform/)" ;;
    ui) echo "^(ui/|$contract$|common/|platform/)" ;;
    app) echo "^(app/|ui/|$contract$|common/|platform/)" ;;
  esac
}

for layer in platform common textio convert cli ui app; do
  allowed=$(allowed_for "$layer")
  # The project's own includes: "layer/…" in quotes.
  breaking=$(cd "$SRC" && grep -rnoE '#include "[a-z0-9_]+/[^"]+"' "$layer" |
    sed -E 's/#include "([^"]+)"/\1/' | awk -F: -v allowed="$allowed" '$3 !~ allowed')
  check "what $layer/ includes beyond its layer and those beneath" "" "$breaking"
done

finish
