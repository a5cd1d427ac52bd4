#!/usr/bin/env bash
# Builds the Linux program and starts the aquarium in this terminal. Says what it does at
# each step and shows the build's progress: the first build takes a while.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"
step() { printf '\n== %s\n' "$*"; }

step "Checking the packages it needs (cmake, g++, FreeType, fontconfig, libpng, X11)"
"$root/scripts/install-deps.sh" run
step "Configuring the release build in ${build#"$root"/}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBW_TESTS=OFF -DBW_BENCH=OFF >/dev/null
step "Building brinewhistle (only what changed since the last run)"
cmake --build "$build" -j"$(nproc)" --target brinewhistle
step "Starting the aquarium: any key ends it"
sleep 1
exec "$build/brinewhistle" "$@"
