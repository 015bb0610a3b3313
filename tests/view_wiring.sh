#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The views are wired to the window's controller once and alike: every handler that the controller
# offers a view (its public, non-const member functions) is called by both the Qt view and the Win32
# view, and every method of the view interface is overridden in both. A handler that one view
# never calls is a behaviour that window silently lacks (so it went with the re-list on opening the
# profile list); the behavioural tests of each window show that the calls are reached.
# Usage: view_wiring.sh SOURCE_FOLDER
set -u
src="$1/src"
controller="$src/window/window_controller.h"
interface="$src/window/window_view.h"
views=(qt win32)
failed=0

# The public section of class WindowController, up to its first "private:" or "protected:".
handlers=$(awk '/^class WindowController/ {inside = 1} inside && /^public:/ {public = 1; next}
  inside && /^(private|protected):/ {exit} public' "$controller" |
  grep -E '^    (bool|void) [A-Z][A-Za-z]*\(' | grep -v ') const' | grep -v '^    static' |
  sed -E 's/^    (bool|void) ([A-Za-z]+)\(.*/\2/' | sort -u)
methods=$(grep -E '^    virtual .* [A-Z][A-Za-z]*\(.*= 0;' "$interface" | sed -E 's/.* ([A-Za-z]+)\(.*/\1/' | sort -u)

[ -n "$handlers" ] || { echo "FAIL: no handlers found in $controller"; exit 1; }
[ -n "$methods" ] || { echo "FAIL: no view methods found in $interface"; exit 1; }

for view in "${views[@]}"; do
  files=("$src/$view/main_window.h" "$src/$view/main_window.cpp")
  for handler in $handlers; do
    if ! grep -q "controller_\.$handler(" "${files[@]}"; then
      echo "FAIL: the $view view never calls WindowController::$handler"
      failed=1
    fi
  done
  for method in $methods; do
    if ! grep -Eq "[ *&]$method\(.*\) (const )?override;" "$src/$view/main_window.h"; then
      echo "FAIL: the $view view does not override WindowView::$method"
      failed=1
    fi
  done
done
[ $failed -eq 0 ] && echo "PASS: $(wc -w <<<"$handlers") handlers called and $(wc -w <<<"$methods") view methods overridden in ${views[*]}"
exit $failed
