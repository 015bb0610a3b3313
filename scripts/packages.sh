# SPDX-License-Identifier: MIT
# Installs the Debian packages given as arguments when any of them is missing.
# Sourced by the build and test scripts.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

BUILD_PACKAGES=(cmake make g++ qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core doctest-dev help2man)
TEST_PACKAGES=(patch git strace e2fsprogs mount util-linux acl attr clang clang-format clang-tidy libclang-rt-14-dev g++-mingw-w64-x86-64-posix wine wine64 librsvg2-bin xvfb xauth xdotool x11-utils libx11-dev imagemagick dbus-daemon at-spi2-core python3-pyatspi xclip locales
               lintian desktop-file-utils appstream dpkg-dev file man-db devscripts unzip bash-completion)
# The benchmark: a virtual display with a session bus for start-up, and the tools a user would reach for instead.
BENCH_PACKAGES=(xvfb xauth dbus-daemon crudini augeas-tools strace patch linux-perf libx11-dev libxdamage-dev)
