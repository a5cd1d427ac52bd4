#!/usr/bin/env bash
# Builds the web page: build/web/index.html (open it in a browser, from disk or from any
# web server) and the licence of its font beside it. One file with everything inline.
# Usage: scripts/web.sh [OUTPUT_DIR]   (default build/web; the build itself is in build/web-build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
output="$(mkdir -p "${1:-$root/build/web}" && cd "${1:-$root/build/web}" && pwd)"
build="$root/build/web-build"
step() { printf '\n== %s\n' "$*"; }

step "Checking the packages it needs (emscripten, node, fontTools, fonts-go)"
"$root/scripts/install-deps.sh" web
# Debian's emscripten finds its JavaScript helpers (acorn) through Node's module path.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
step "Configuring the WebAssembly build in ${build#"$root"/}"
# (emcmake says on stderr which command it runs: not worth a line here.)
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBW_WEB_OUTPUT_DIR="$output" \
  > /dev/null 2> >(grep -v '^configure: ' >&2)
step "Building the page"
cmake --build "$build" -j"${BW_JOBS:-$(nproc)}" --target web_page
page="$output/index.html"
printf '\n%s (%s bytes)\nOpen it: file://%s\n' "${page#"$root"/}" "$(stat -c %s "$page")" "$page"
