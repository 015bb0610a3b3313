# SPDX-License-Identifier: MIT
# Sourced by the end-to-end tests: starts an Xvfb server on a display number it picks itself
# (-displayfd, so two servers can never race for one number), waits until it is ready, exports
# DISPLAY, and stops the server again when the test's shell exits. The server never resets itself
# (-noreset): by default it does when its last client leaves, and refuses a client that comes meanwhile.
start_xvfb() {
  local numberFile
  numberFile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$numberFile" ] && break
    sleep 0.1
  done
  if [ ! -s "$numberFile" ]; then
    echo "Xvfb did not start"
    return 1
  fi
  export DISPLAY=":$(tr -d '\n' < "$numberFile")"
  rm -f "$numberFile"
}

stop_xvfb() {
  [ -n "${xvfb_pid:-}" ] || return 0
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
}
