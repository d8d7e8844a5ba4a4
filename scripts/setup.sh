# shellcheck shell=bash
# Sourced by run.sh and test.sh: installs what is missing, then configures and builds.
# Works on a fresh Debian 12 with nothing but bash and apt; quick when all is there.

RAVELIN_PACKAGES=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev
  qt6-base-dev qt6-qpa-plugins qt6-svg-dev libgl-dev
  desktop-file-utils appstream mandoc
  fonts-dejavu-core
)

ravelin_install_missing() {
  local missing=()
  local pkg
  for pkg in "${RAVELIN_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; return 1; }
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}" >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${missing[@]}" >/dev/null
}

# ravelin_build BUILD_DIR [cmake options...]. With RAVELIN_WARNINGS_AS_ERRORS=1 (as CI runs) a
# compiler warning fails the build.
ravelin_build() {
  local dir=$1
  shift
  local as_errors=OFF
  [ "${RAVELIN_WARNINGS_AS_ERRORS:-0}" = 1 ] && as_errors=ON
  cmake -S "$RAVELIN_ROOT" -B "$dir" -DCMAKE_COMPILE_WARNING_AS_ERROR="$as_errors" "$@" >/dev/null &&
    cmake --build "$dir" --parallel "$(nproc)"
}
