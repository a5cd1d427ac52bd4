#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each for SECONDS (default 20), starting from the seed corpora in tests/fuzz/corpus/.
# Prints the executions per target; exits non-zero when a target crashes or breaks a property.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
# FUZZ_SEED=N makes libFuzzer's choices repeatable (the test command sets it, so its short
# run does the same work each time); without it every run explores afresh.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
shift || true
build="$root/build/fuzz"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_settings fuzz_options fuzz_command_line fuzz_dialog_rules
  fuzz_terminal_encoder fuzz_rasterizer)

if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: $0 [SECONDS] [TARGET...]" >&2
  exit 2
fi

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBW_FUZZ=ON -DBW_TESTS=OFF -DBW_BENCH=OFF >/dev/null || exit 1
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" 2>&1 | grep -E 'error|warning' 
[ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz build failed" >&2; exit 1; }

failed=()
for target in "${targets[@]}"; do
  # New inputs go to the first folder, under build/; the committed seeds stay as they are.
  work="$build/corpus/$target"
  artifacts="$build/artifacts"
  mkdir -p "$work" "$artifacts"
  log="$build/$target.log"
  "$build/tests/fuzz/$target" "$work" "$root/tests/fuzz/corpus/$target" \
    ${FUZZ_SEED:+-seed="$FUZZ_SEED"} -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" >"$log" 2>&1
  status=$?
  runs="$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 runs in \2 s/p' "$log" | tail -1)"
  if [ $status -eq 0 ]; then
    printf '%-24s %s\n' "$target" "${runs:-(no summary)}"
  else
    printf '%-24s FAILED (exit %d); log %s\n' "$target" "$status" "$log"
    grep -E 'property failed|ERROR: |runtime error|Test unit written' "$log" | head -5 | sed 's/^/    /'
    failed+=("$target")
  fi
done

[ ${#failed[@]} -eq 0 ] || { echo "fuzzing failed: ${failed[*]}"; exit 1; }
