#!/usr/bin/env bash
# Makes po/ravelin.pot anew from the texts in the code (xgettext) and brings po/ru.po up to it
# (msgmerge): new texts come in untranslated, changed ones marked fuzzy, for a translator to
# finish. Both files are committed; the build makes the programs' table from po/ru.po.
# Needs gettext (apt-get install gettext).
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/po_template.sh
source "$RAVELIN_ROOT/scripts/po_template.sh"

ravelin_po_template >"$RAVELIN_ROOT/po/ravelin.pot"
msgmerge --quiet --update --backup=none --no-wrap "$RAVELIN_ROOT/po/ru.po" \
  "$RAVELIN_ROOT/po/ravelin.pot"
msgfmt --check --statistics -o /dev/null "$RAVELIN_ROOT/po/ru.po"
