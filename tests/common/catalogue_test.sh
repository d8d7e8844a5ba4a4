#!/usr/bin/env bash
# The catalogue of texts: po/ravelin.pot is what xgettext finds in the code now, po/ru.po is
# valid (msgfmt --check: its header, its plural forms, the %1 of every translation) and
# translates every text of the template, none fuzzy; and the table the programs carry, made
# from po/ru.po by the build, holds every one of its translations.
set -u
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../support/checks.sh
source "$RAVELIN_ROOT/tests/support/checks.sh"
# shellcheck source=../../scripts/po_template.sh
source "$RAVELIN_ROOT/scripts/po_template.sh"
po=$RAVELIN_ROOT/po
export LC_ALL=C.UTF-8

ravelin_po_template >"$work/ravelin.pot" 2>"$work/xgettext.err"
check "xgettext reads the code" "" "$(cat "$work/xgettext.err")"
check_that "po/ravelin.pot holds the texts of the code (scripts/update-po.sh)" \
  cmp -s "$work/ravelin.pot" "$po/ravelin.pot"
diff "$po/ravelin.pot" "$work/ravelin.pot" | head -20 >&2
check_that "po/ru.po passes msgfmt --check" msgfmt --check -o /dev/null "$po/ru.po"
check "po/ru.po translates every text of the template" "" \
  "$(msgcmp "$po/ru.po" "$po/ravelin.pot" 2>&1)"
check "po/ru.po holds nothing fuzzy or untranslated" "" \
  "$(msgattrib --only-fuzzy --no-obsolete "$po/ru.po"; msgattrib --untranslated --no-obsolete "$po/ru.po")"

# What msgfmt counts against the entries of the table the build made.
translated=$(msgfmt --statistics -o /dev/null "$po/ru.po" 2>&1 | grep -o '^[0-9]*')
check "the built table holds every translation of po/ru.po" "$translated" \
  "$(grep -c '^    {"' "${CATALOGUE:?set CATALOGUE to the built table}")"
# The same table made again from a copy with one translation taken out and one marked fuzzy:
# both are left out, as gettext leaves them out.
sed -e '0,/^msgstr "нет такой папки"$/s//msgstr ""/' \
  -e '0,/^msgid "not a folder"$/s//#, fuzzy\nmsgid "not a folder"/' "$po/ru.po" >"$work/less.po"
cmake -DPO="$work/less.po" -DOUT="$work/less.inc" -P "$RAVELIN_ROOT/cmake/catalogue.cmake"
check "untranslated and fuzzy texts stay out of the table" "$((translated - 2)) 0" \
  "$(grep -c '^    {"' "$work/less.inc") $(grep -c '"нет такой папки"\|"это не папка"' "$work/less.inc")"
# A catalogue with other plural forms is refused: the program computes Russian's own.
sed 's/^"Plural-Forms: .*/"Plural-Forms: nplurals=2; plural=(n != 1);\\n"/' "$po/ru.po" >"$work/two.po"
cmake -DPO="$work/two.po" -DOUT="$work/two.inc" -P "$RAVELIN_ROOT/cmake/catalogue.cmake" \
  >/dev/null 2>&1
check "other plural forms are refused" "1 no" "$? $([ -e "$work/two.inc" ] && echo yes || echo no)"

finish
