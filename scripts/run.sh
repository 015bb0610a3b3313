#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds optswitch and opens its window on the bundled demo folder (build/config.ini and
# build/Profiles, copied from examples/demo where missing, so your edits survive a rebuild).
# With no display, it starts the window on a virtual display, saves a screenshot and closes it.
# Installs what it needs with apt when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

cmake --preset default >/dev/null
cmake --build build -j "$(nproc)" --target optswitch optswitch-cli

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/optswitch
fi

ensure_packages xvfb xauth x11-utils imagemagick
screenshot="$PWD/build/optswitch-demo.png"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  build/optswitch & app=$!
  for _ in $(seq 50); do xwininfo -root -tree | grep -q "\"Config\"" && break; sleep 0.1; done
  sleep 0.5
  import -window root -crop 569x305+190+191 "$1"
  kill $app
' _ "$screenshot"
echo "No display here: the window ran on a virtual display. Its screenshot: $screenshot"

# The Windows window too, where the cross compiler and Wine are installed (the test command installs them):
# optswitch.exe on a copy of the demo folder, under Wine on a virtual display.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
  cmake -S . -B build-windows -DCMAKE_BUILD_TYPE=Release -DOPTSWITCH_CORE_ONLY=ON \
        -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
  cmake --build build-windows -j "$(nproc)" --target optswitch
  windows_screenshot="$PWD/build/optswitch-windows-demo.png"
  demo=$(mktemp -d)
  cp -r examples/demo/. "$demo/"
  cp build-windows/optswitch.exe "$demo/"
  export WINEPREFIX="$PWD/build-windows/wine-demo" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  [ -f "$WINEPREFIX/system.reg" ] || wine wineboot --init >/dev/null 2>&1
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    cd "$2" && wine ./optswitch.exe & app=$!
    for _ in $(seq 600); do xwininfo -name Config 2>/dev/null | grep -q IsViewable && break; sleep 0.1; done
    sleep 1
    import -window root -crop 569x330+190+191 "$1"
    wineserver -k
    wait $app
  ' _ "$windows_screenshot" "$demo" || true
  rm -rf "$demo"
  echo "The Windows window (optswitch.exe under Wine) on the demo folder: $windows_screenshot"
fi
