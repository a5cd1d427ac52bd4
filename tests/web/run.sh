#!/usr/bin/env bash
# The web page's tests, in one go: builds the page (scripts/web.sh) and the WebAssembly
# tests; runs the engine, creatures and page unit tests under Node; checks that the
# page's aquarium prints the grids the native program prints; drives the page in
# headless Chromium and headless Firefox.
# Usage: tests/web/run.sh NATIVE_BRINEWHISTLE
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
native="${1:?usage: run.sh NATIVE_BRINEWHISTLE}"
build="$root/build/web-build"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
failed=0
part() {  # part NAME COMMAND...
  echo "--- $1"
  shift
  "$@" || { echo "--- FAILED"; failed=1; }
}

"$root/scripts/web.sh" >/dev/null || { echo "scripts/web.sh failed" >&2; exit 1; }
build_tests() {  # only what goes wrong
  cmake --build "$build" -j"${BW_JOBS:-$(nproc)}" 2>&1 | grep -E 'error|warning|Error'
  return "${PIPESTATUS[0]}"
}
part "WebAssembly tests build" build_tests
part "unit tests under Node" ctest --test-dir "$build" --output-on-failure
part "the page's grid is the native --print grid" \
  bash "$root/tests/web/print_matches_native.sh" "$build/tests/web/bw_web_print.js" "$native"
part "the page in headless Chromium" python3 "$root/tests/web/page_test.py" "$root/build/web/index.html" "$native"
in_firefox() {
  command -v firefox-esr >/dev/null || { echo "firefox-esr is not installed (Debian's firefox-esr)"; return 1; }
  python3 "$root/tests/web/firefox_test.py" "$root/build/web/index.html" "$native"
}
part "the page in headless Firefox" in_firefox
exit "$failed"
