#!/usr/bin/env bash
# Builds everything (native, sanitizers, the Windows cross builds) and runs every test, on
# this machine and, as a second leg at the same time, in a Debian 13 root of its own
# (scripts/debian-leg.sh), so both today's and the previous Debian release are covered.
# Usage: scripts/test.sh [--leg]
#   --leg: the second leg's share, run inside that root: the builds with its compilers and
#   every end-to-end test against its libraries, servers and compositors; not what does
#   not depend on the release (the sanitizer runs, fuzzing, the soak, the packages).
#   BW_SECOND_LEG: the release of the second leg (default trixie; "none" for none). A
#   machine that is that release already runs no second leg.
set -uo pipefail
# Started under nohup, every program would inherit SIGHUP ignored and the checks that it
# ends them would fail for the harness's sake: start again with it at its default.
if [ -n "$(trap -p HUP)" ]; then exec env --default-signal=HUP bash "$0" "$@"; fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
jobs="$(nproc)"
passed=0
failed=0
failures=()
timings=()
leg=0
[ "${1:-}" = --leg ] && leg=1

"$root/scripts/install-deps.sh" test || { echo "dependency install failed" >&2; exit 1; }
[ "$leg" -eq 1 ] && { "$root/scripts/install-deps.sh" compositors || { echo "dependency install failed" >&2; exit 1; }; }

# The second leg runs beside this one; its log is shown at the end.
second="${BW_SECOND_LEG:-trixie}"
second_pid=
second_log="$build/second-leg.log"
if [ "$leg" -eq 0 ] && [ "$second" != none ] && ! grep -q "VERSION_CODENAME=$second" /etc/os-release 2>/dev/null; then
  mkdir -p "$build"
  echo "=== second leg: Debian $second, in the background (log: ${second_log#"$root"/})"
  "$root/scripts/debian-leg.sh" "$second" >"$second_log" 2>&1 &
  second_pid=$!
fi

step() {  # step NAME COMMAND...: runs one check and keeps the tally
  local name="$1"; shift
  local started=$SECONDS
  echo "=== $name"
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); failures+=("$name"); fi
  timings+=("$((SECONDS - started)) s  $name")
}

ctest_suite() {  # ctest_suite BUILD_DIR [CTEST_ARGS...]: adds ctest's own counts to the tally
  local dir="$1" log
  shift
  log="$(mktemp)"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@" 2>&1 | tee "$log" | grep -v -E '^ *([0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec|Start +[0-9]+: )' || true
  local total bad
  total="$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' "$log" | tail -1)"
  bad="$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)"
  rm -f "$log"
  if [ -z "$total" ]; then failed=$((failed + 1)); failures+=("ctest in $dir"); return; fi
  passed=$((passed + total - bad)); failed=$((failed + bad))
  [ "$bad" -eq 0 ] || failures+=("ctest in $dir")
}

configure_and_build() {  # configure_and_build DIR CMAKE_ARGS...
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" "$@" >/dev/null && cmake --build "$dir" -j"$jobs" 2>&1 | grep -E 'error|warning|Error' ; return "${PIPESTATUS[0]}"
}

# Warnings are errors here, though not in a packager's build (BW_WERROR is off by default).
step "native build" configure_and_build "$build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBW_WERROR=ON
ctest_suite "$build/native"

if [ "$leg" -eq 0 ]; then
step "sanitizer build" configure_and_build "$build/asan" -DCMAKE_BUILD_TYPE=Debug -DBW_SANITIZE=ON -DBW_BENCH=OFF -DBW_WERROR=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest_suite "$build/asan"
fi

# A packager's build: another compiler at full optimisation, whose warnings and optimiser
# differ from GCC's. All its tests but the terminal one in tmux, which the build above runs.
step "clang release build" configure_and_build "$build/clang-release" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER=clang++ -DBW_WERROR=ON -DBW_BENCH=OFF
ctest_suite "$build/clang-release" -E '^terminal_e2e$'

# The window systems are optional: a build without X11 has the terminal and pictures and
# says so for the window modes.
[ "$leg" -eq 0 ] && step "build options" bash "$root/tests/e2e/build_options.sh" "$build"

# The web page: its WebAssembly build's unit tests under Node, its grids against the
# native --print, and the page itself in headless Chromium.
step "web page" bash "$root/tests/web/run.sh" "$build/native/brinewhistle"

# The Linux program's X11 window and XScreenSaver hack under Xvfb (the hack also under the
# real xscreensaver, run as a user made for it); the full-screen window, DPI, window
# properties and hidden windows as a desktop sees them; the desktop background.
for script in x11_window.sh x11_hack.sh x11_desktop.sh x11_wallpaper.sh; do
  step "e2e $script" bash "$root/tests/e2e/$script" "$build/native/brinewhistle"
done

# The Wayland client under real compositors without a GPU: sway headless (layer-shell,
# outputs plugged in and scaled, pictures by grim, keys by wtype, our own virtual pointer),
# GNOME's mutter headless (no layer-shell), each run as an unprivileged user; what a
# compositor may do at any time (outputs unplugged under a nested sway, events through a
# proxy of our own); then the matrix of whichever of KWin, labwc, weston, cage, mutter and
# sway are installed.
for script in wayland_saver.sh wayland_wallpaper.sh wayland_window.sh wayland_gnome.sh wayland_hostile.sh wayland_matrix.sh; do
  step "e2e $script" bash "$root/tests/e2e/$script" "$build/native/brinewhistle"
done

# The whole aquarium for 100000 ticks under the sanitizers, and 1000000 in the release
# build with its memory checked; then every fuzz target for 20 seconds.
if [ "$leg" -eq 0 ]; then
step "soak" "$root/scripts/soak.sh" 100000 1000000
step "fuzz" env FUZZ_SEED=1 "$root/scripts/fuzz.sh" 20
fi

# Builds the x64 and x86 savers and checks what they carry (subsystem, DLLs, resources).
step "windows builds" bash "$root/tests/e2e/windows_build.sh" "$build"

# The terminal saver's tmux test runs under ctest; these drive the Windows saver under Wine.
for script in "$root"/tests/e2e/wine_*.sh; do
  [ "$(basename "$script")" = wine_lib.sh ] && continue
  step "e2e $(basename "$script")" bash "$script" "$build/win-x64/brinewhistle.scr"
done

# The packages a user installs: made from the builds above, then checked (the x64
# installer under Wine).
if [ "$leg" -eq 0 ]; then
step "packages" env BW_JOBS="$jobs" "$root/scripts/package.sh" "$build"
step "e2e package_test.sh" bash "$root/tests/e2e/package_test.sh" "$root/dist"
fi

if [ -n "$second_pid" ]; then
  echo "=== second leg: Debian $second"
  wait "$second_pid"
  second_status=$?
  cat "$second_log"
  counts=$(sed -n 's/^\([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$second_log" | tail -1)
  if [ -n "$counts" ]; then
    read -r p f <<<"$counts"
    passed=$((passed + p)); failed=$((failed + f))
  fi
  if [ "$second_status" -ne 0 ]; then
    [ -n "$counts" ] && [ "$f" -gt 0 ] || failed=$((failed + 1))
    failures+=("second leg (Debian $second)")
  fi
fi

echo
# Where the time went: each step's wall time, then the whole run's and the processor time
# of everything it started (what a machine with fewer cores would have to share out).
printf '%s\n' "${timings[@]}" | sort -rn | head -12
# (times in this shell itself: in a pipe it would be a subshell's, which started nothing)
times >"$build/times.txt"
cpu=$(tail -1 "$build/times.txt" | awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, part, "m"); t += part[1] * 60 + part[2] } printf "%.0f", t }')
echo "the whole run: $SECONDS s; processor time of what it started: $cpu s"
[ ${#failures[@]} -eq 0 ] || printf 'FAILED: %s\n' "${failures[@]}"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
