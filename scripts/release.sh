#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds every artifact of a release into dist/, from fresh Release builds of the presets "release"
# and "release-windows": the Debian package, the portable Linux .tar.gz, the Windows .zip, and
# SHA256SUMS over them. The version is project(VERSION) in CMakeLists.txt; CHANGELOG.md must have
# its heading (the configuration stops otherwise).
# Usage: scripts/release.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" g++-mingw-w64-x86-64-posix imagemagick librsvg2-bin dpkg-dev file
jobs=$(nproc)

rm -rf build-release build-release-windows dist
cmake --preset release >/dev/null
cmake --build --preset release --target optswitch optswitch-cli man_pages changelog -j "$jobs"
cmake --preset release-windows >/dev/null
cmake --build --preset release-windows --target optswitch optswitch-cli -j "$jobs"

mkdir dist
(cd build-release && cpack -G DEB -B "$PWD/../dist" && cpack -G TGZ -B "$PWD/../dist")
(cd build-release-windows && cpack -G ZIP -B "$PWD/../dist")
rm -rf dist/_CPack_Packages
(cd dist && sha256sum -- * > SHA256SUMS)
echo "== dist/"
(cd dist && ls -l && cat SHA256SUMS)
