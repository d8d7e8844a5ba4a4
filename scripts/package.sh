#!/usr/bin/env bash
# Makes the packages for users, into build-pkg/:
#   ravelin_<version>_amd64.deb              the Debian package (CPack), checked with lintian
#   ravelin-<version>-windows-x86_64.zip     ravelin-convert.exe, ravelin.exe, README.txt (for
#                                            Windows users, CR LF), README.md and LICENSE
# Each is built in Release mode in its own folder under build-pkg/. scripts/test-package.sh then
# installs the Debian package in a clean Debian 12 root.
set -euo pipefail
RAVELIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/setup.sh
source "$RAVELIN_ROOT/scripts/setup.sh"

ravelin_install_missing dpkg-dev file lintian zip g++-mingw-w64-x86-64
out=$RAVELIN_ROOT/build-pkg
mkdir -p "$out"
version=$(sed -n 's/^project(Ravelin VERSION \([0-9.]*\).*/\1/p' "$RAVELIN_ROOT/CMakeLists.txt")

# The Debian package, built with Debian's hardening flags.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS=$(dpkg-buildflags --get CFLAGS) CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
  ravelin_build "$out/deb" -DCMAKE_BUILD_TYPE=Release -DRAVELIN_BUILD_TESTS=OFF \
  -DRAVELIN_DEB_LAYOUT=ON
rm -f "$out"/ravelin_*.deb
(cd "$out/deb" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb=$out/ravelin_${version}_amd64.deb
[ -f "$deb" ] || { echo "package.sh: cpack made no $deb" >&2; exit 1; }
echo "== $deb"
dpkg-deb --info "$deb" control
# No program of the package carries the compiler's .comment section.
unpacked=$(mktemp -d)
dpkg-deb -x "$deb" "$unpacked"
for program in "$unpacked"/usr/bin/*; do
  if readelf -S "$program" | grep -q '\.comment'; then
    echo "package.sh: $program has a .comment section" >&2
    rm -rf "$unpacked"
    exit 1
  fi
done
rm -rf "$unpacked"
echo "== lintian"
lintian --fail-on error --info "$deb" || { echo "package.sh: lintian reports errors" >&2; exit 1; }
echo "lintian: no errors"

# The Windows zip: the executables are linked statically and need no DLL beside them.
ravelin_build "$out/win" -DCMAKE_TOOLCHAIN_FILE="$RAVELIN_ROOT/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DRAVELIN_BUILD_TESTS=OFF
name=ravelin-$version-windows-x86_64
stage=$out/$name
rm -rf "$stage" "$stage.zip"
mkdir -p "$stage"
for exe in ravelin-convert.exe ravelin.exe; do
  if [ -f "$out/win/src/$exe" ]; then
    x86_64-w64-mingw32-strip -o "$stage/$exe" "$out/win/src/$exe"
  fi
done
[ -f "$stage/ravelin-convert.exe" ] || { echo "package.sh: no ravelin-convert.exe" >&2; exit 1; }
# Every text file with the line ends Notepad shows; README.txt, for Windows users, quick start
# first, also with the mark that tells older Notepads it is UTF-8 (its Russian captions).
sed -e 's/$/\r/' "$RAVELIN_ROOT/README.md" >"$stage/README.md"
sed -e 's/$/\r/' "$RAVELIN_ROOT/LICENSE" >"$stage/LICENSE"
{ printf '\xef\xbb\xbf'
  sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$RAVELIN_ROOT/packaging/windows/README.txt"; } \
  >"$stage/README.txt"
for text in README.txt README.md LICENSE; do
  if grep -qv $'\r$' "$stage/$text"; then
    echo "package.sh: $text has a line without CR LF" >&2
    exit 1
  fi
done
(cd "$out" && zip -q -X -r "$name.zip" "$name")
rm -rf "$stage"
echo "== $stage.zip"
unzip -l "$stage.zip"
