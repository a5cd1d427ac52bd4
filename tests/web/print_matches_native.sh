#!/usr/bin/env bash
# The page's aquarium is the native one: for the same grid size, seed and ticks (and fish
# and water), the WebAssembly build run under Node prints the very grid that
# `brinewhistle --print` prints, up to the most ticks the address takes.
# Usage: print_matches_native.sh WEB_PRINT_JS NATIVE_BRINEWHISTLE
set -uo pipefail
web_print="$1"
native="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# size | the page's URL parameters | the same as command-line options
cases=(
  "80x25|seed=1&ticks=0|--seed 1 --ticks 0"
  "80x25|seed=7&ticks=40|--seed 7 --ticks 40"
  "160x67|seed=42&ticks=600|--seed 42 --ticks 600"
  "240x67|seed=2026&ticks=3000|--seed 2026 --ticks 3000"
  "100x30|seed=9&ticks=500&fish=20|--seed 9 --ticks 500 --fish 20"
  "100x30|seed=9&ticks=500&no-water|--seed 9 --ticks 500 --no-water"
  "47x10|seed=5&ticks=250&fish=-1|--seed 5 --ticks 250 --fish -1"
  "240x67|seed=1&ticks=100000|--seed 1 --ticks 100000"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r size query options <<<"$entry"
  # shellcheck disable=SC2086  # the options are words
  "$native" --print --size "$size" $options >"$work/native.txt" || { echo "FAIL: native $size $options"; failures=$((failures + 1)); continue; }
  node "$web_print" "$size" "$query" >"$work/web.txt" 2>"$work/web.err" || { echo "FAIL: web $size $query"; failures=$((failures + 1)); continue; }
  if [ -s "$work/web.err" ]; then
    echo "FAIL: $size $query: warnings: $(cat "$work/web.err")"; failures=$((failures + 1))
  elif ! cmp -s "$work/native.txt" "$work/web.txt"; then
    echo "FAIL: $size $query differs from --print $options:"
    diff "$work/native.txt" "$work/web.txt" | head -20
    failures=$((failures + 1))
  elif ! grep -q '[^ ]' "$work/web.txt"; then
    echo "FAIL: $size $query: an empty picture"; failures=$((failures + 1))
  else
    echo "ok: $size $query"
  fi
done
[ "$failures" -eq 0 ]
