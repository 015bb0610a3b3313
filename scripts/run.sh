#!/usr/bin/env bash
# Builds optswitch and opens its window on the bundled demo folder (build/config.ini and
# build/Profiles, copied from examples/demo where missing, so your edits survive a rebuild).
# With no display, it starts the window on a virtual display, saves a screenshot and closes it.
# Installs what it needs with apt when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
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
