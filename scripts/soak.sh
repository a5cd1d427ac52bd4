#!/usr/bin/env bash
# Runs the aquarium soak twice: SANITIZED_TICKS under AddressSanitizer and
# UndefinedBehaviorSanitizer (default 100000), then RELEASE_TICKS in a release build,
# which fails when its resident memory does not stay flat (default 1000000).
# The full sanitizer soak: scripts/soak.sh 1000000
# Usage: scripts/soak.sh [SANITIZED_TICKS] [RELEASE_TICKS]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sanitized="${1:-100000}"
release="${2:-1000000}"
jobs="$(nproc)"

build_soak() {  # build_soak DIR CMAKE_ARGS...: the same folders and options as scripts/test.sh
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" "$@" >/dev/null && cmake --build "$dir" -j"$jobs" --target bw_soak >/dev/null
}

status=0
echo "--- soak under sanitizers: $sanitized ticks"
if build_soak "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DBW_SANITIZE=ON -DBW_BENCH=OFF; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 "$root/build/asan/tests/bw_soak" "$sanitized" || status=1
else
  echo "sanitizer build of bw_soak failed" >&2; status=1
fi
echo "--- soak in the release build: $release ticks"
if build_soak "$root/build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
  "$root/build/native/tests/bw_soak" "$release" || status=1
else
  echo "release build of bw_soak failed" >&2; status=1
fi
exit $status
