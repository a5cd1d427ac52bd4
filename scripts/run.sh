#!/usr/bin/env bash
# Builds the Linux program and starts the aquarium in this terminal.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" run
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DBW_TESTS=OFF -DBW_BENCH=OFF >/dev/null
cmake --build "$root/build/release" -j"$(nproc)" --target brinewhistle >/dev/null
exec "$root/build/release/brinewhistle" "$@"
