#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop and a packager find there:
# the programs, the man pages, the desktop entry, the AppStream metadata, the icons at every size
# and the licence, with desktop-file-validate, appstreamcli and mandoc.
set -u
: "${CMAKE:?}" "${BUILD_DIR:?}" "${SOURCE_DIR:?}" "${APP_ID:?}" "${VERSION:?}"
# shellcheck source=../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

prefix=$work/usr
"$CMAKE" --install "$BUILD_DIR" --prefix "$prefix" >"$work/install.log" 2>&1
check "install" 0 "$?"

check "programs" "ravelin ravelin-convert" "$(cd "$prefix/bin" && echo *)"
for program in ravelin ravelin-convert; do
  check "$program is executable" yes "$([ -x "$prefix/bin/$program" ] && echo yes)"
done

man=$prefix/share/man/man1
check "man pages" "ravelin-convert.1 ravelin.1" "$(cd "$man" && echo *)"
for page in "$man"/*.1; do
  check_that "mandoc $(basename "$page")" mandoc -Tlint -Wwarning "$page"
  check "$(basename "$page") has SEE ALSO" 1 "$(grep -c '^\.SH SEE ALSO' "$page")"
done

desktop=$prefix/share/applications/$APP_ID.desktop
metainfo=$prefix/share/metainfo/$APP_ID.metainfo.xml
check "desktop entry" "$APP_ID.desktop" "$(cd "$prefix/share/applications" && echo *)"
check_that "desktop-file-validate" desktop-file-validate "$desktop"
check "desktop-file-validate is silent" "" "$(desktop-file-validate "$desktop" 2>&1)"
check "one main category" "Categories=Utility;" "$(grep '^Categories=' "$desktop")"
check "icon is the id" "Icon=$APP_ID" "$(grep '^Icon=' "$desktop")"
# The captions are Russian: so is the name a Russian desktop shows.
check "desktop entry in Russian" "Name[ru]=Равелин|Comment[ru]=Преобразовать истории чата DiChat в истории QIP" \
  "$(grep '^Name\[ru\]=' "$desktop")|$(grep '^Comment\[ru\]=' "$desktop")"

check "metainfo" "$APP_ID.metainfo.xml" "$(cd "$prefix/share/metainfo" && echo *)"
check_that "appstreamcli validate" appstreamcli validate --no-net "$metainfo"
check "metainfo id" "<id>$APP_ID</id>" "$(grep -o '<id>[^<]*</id>' "$metainfo")"
check "metainfo launchable" "$APP_ID.desktop" \
  "$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")"
check "metainfo release" "$VERSION" \
  "$(sed -n 's|.*<release version="\([^"]*\)".*|\1|p' "$metainfo" | head -n 1)"
check "metainfo in Russian" "Равелин|Преобразовать истории чата DiChat в истории QIP" \
  "$(sed -n 's|.*<name xml:lang="ru">\(.*\)</name>.*|\1|p' "$metainfo")|$(sed -n 's|.*<summary xml:lang="ru">\(.*\)</summary>.*|\1|p' "$metainfo")"
check "metainfo screenshot" 1 "$(grep -c '<image>https://.*/screenshot\.png</image>' "$metainfo")"

# Every size, each of its size, and the scalable picture.
icons=$prefix/share/icons/hicolor
for size in 16 32 48 64 128 256; do
  png=$icons/${size}x${size}/apps/$APP_ID.png
  # The PNG header: width and height are the big-endian words at bytes 16 and 20.
  check "icon $size" "PNG $size $size" \
    "$(head -c 4 "$png" 2>/dev/null | tail -c 3) $(od -An -tu1 -j16 -N8 "$png" 2>/dev/null |
      awk '{print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8}')"
done
check "icon sizes" "128x128 16x16 256x256 32x32 48x48 64x64 scalable" "$(cd "$icons" && echo *)"
check "scalable icon" "$(cat "$SOURCE_DIR/src/app/ravelin.svg")" \
  "$(cat "$icons/scalable/apps/$APP_ID.svg")"

check "licence" "$(cat "$SOURCE_DIR/LICENSE")" "$(cat "$prefix/share/doc/ravelin/LICENSE")"

finish
