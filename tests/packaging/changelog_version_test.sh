#!/usr/bin/env bash
# The Debian changelog is history, written by hand; its newest entry must be the version that
# project() in CMakeLists.txt builds, as dpkg reads it.
set -u
: "${VERSION:?}" "${CHANGELOG:?}"
# shellcheck source=../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

check "newest entry's package" ravelin "$(dpkg-parsechangelog -l "$CHANGELOG" -S Source)"
check "newest entry's version" "$VERSION" "$(dpkg-parsechangelog -l "$CHANGELOG" -S Version)"

finish
