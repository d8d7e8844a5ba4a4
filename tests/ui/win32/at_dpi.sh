#!/usr/bin/env bash
# at_dpi.sh DPI RUNNER WINE PROGRAM [ARGS...]: runs a Windows program under Wine with the screen
# at DPI dots an inch, as Windows is at a display scale of DPI/96, and tells the program through
# RAVELIN_EXPECTED_DPI; RUNNER is cmake/wine-run.sh. The DPI is the Wine prefix's LogPixels,
# which a program reads when it starts: CTest runs this alone (RUN_SERIAL), and the value the
# prefix had is put back when the program ends, whatever the outcome.
set -euo pipefail
dpi=$1 runner=$2 wine=$3
shift 3
key='HKCU\Control Panel\Desktop'
reg() { "$runner" "$wine" reg "$@"; }

before=$(reg query "$key" /v LogPixels 2>/dev/null | tr -d '\r' |
  sed -n 's/^ *LogPixels *REG_DWORD *//p') || true
restore() {
  if [ -n "$before" ]; then
    reg add "$key" /v LogPixels /t REG_DWORD /d "$((before))" /f >/dev/null
  else
    reg delete "$key" /v LogPixels /f >/dev/null 2>&1 || true
  fi
}
trap restore EXIT
reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
RAVELIN_EXPECTED_DPI=$dpi "$runner" "$wine" "$@"
