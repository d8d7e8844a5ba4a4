# shellcheck shell=bash
# Sourced by the scripts that run Windows programs under Wine: test-windows.sh and bench.sh,
# each of which installs wine64 and fonts-wine first and starts an X display of its own.

# ravelin_start_wine FOLDER: makes a fresh, quiet Wine prefix in FOLDER/prefix and starts one
# wineserver for the whole script; sets wine and wineserver to Wine's two programs. The caller
# stops the server at its exit ("$wineserver" -k).
ravelin_start_wine() {
  # Debian keeps Wine's programs out of PATH.
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
  export WINEPREFIX=$1/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # Make the prefix once, before programs start in parallel and race to make it.
  "$wine" wineboot --init >/dev/null 2>&1 || true
  "$wineserver" -w
  # Debian's Wine finds its own fonts only in the prefix's font folder.
  cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  # One wineserver for the whole run: left to itself it ends a few seconds after its last
  # program, and a program starting just then can find it gone.
  "$wineserver" -p
}
