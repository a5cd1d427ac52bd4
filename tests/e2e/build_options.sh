#!/usr/bin/env bash
# The window systems are optional: a build without X11 and Wayland makes the terminal
# and picture program and its tests, and says clearly that it has no windows; asking for
# X11 where its development files are missing stops at configure time with a message.
# Usage: build_options.sh BUILD_ROOT
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:?usage: $0 BUILD_ROOT}/no-x11"
failures=0
fail() { printf 'FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }
pass() { printf 'ok:   %s\n' "$*"; }

# No platform header outside its own room: the folders, not #ifdefs, keep X11 out.
stray=$(cd "$root" && git grep -l -E '#include <X11/' -- ':!shell/x11/' ':!tests/e2e/' 2>/dev/null)
[ -z "$stray" ] && pass "X11 headers only in shell/x11/" || fail "X11 headers outside shell/x11/: $stray"
stray=$(cd "$root" && git grep -l -E '#include <(wayland-|xkbcommon/|libdecor)' -- ':!shell/wayland/' ':!tests/e2e/' 2>/dev/null)
[ -z "$stray" ] && pass "Wayland headers only in shell/wayland/" || fail "Wayland headers outside shell/wayland/: $stray"

# Hiding the package as a machine without libx11-dev would.
log=$(cmake -S "$root" -B "$build-missing" -DBW_X11=ON -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON 2>&1)
if [ $? -ne 0 ] && grep -q 'BW_X11 is ON but the X11 development files' <<<"$log"; then
    pass "asking for X11 without its development files stops with a message"
else
    fail "BW_X11=ON without X11 configured, or without the message"
fi
rm -rf "$build-missing"

log=$(cmake -S "$root" -B "$build" -DBW_X11=OFF -DBW_WAYLAND=OFF -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DBW_BENCH=OFF \
    -DBW_WERROR=ON 2>&1)
if [ $? -ne 0 ]; then
    fail "configure without X11 and Wayland"; printf '%s\n' "$log" >&2
elif ! grep -q 'front ends: terminal, pictures$' <<<"$log"; then
    fail "configure does not say it builds only the terminal and pictures"
else
    pass "configure without X11 lists the front ends it builds"
fi
if cmake --build "$build" -j"$(nproc)" >"$build.log" 2>&1; then
    pass "the program and its tests build without X11"
else
    fail "build without X11"; tail -20 "$build.log" >&2
fi
program="$build/brinewhistle"
if [ -x "$program" ]; then
    if ldd "$program" | grep -q -E 'libX11|libwayland'; then
        fail "the program links libX11 or libwayland"
    else
        pass "the program links neither libX11 nor libwayland"
    fi
    for option in --window --fullscreen --wallpaper --root; do
        err=$("$program" "$option" 2>&1 >/dev/null); status=$?
        if [ "$status" -eq 2 ] && grep -q -E "no X11 (or Wayland )?support" <<<"$err"; then
            pass "$option: exit 2, \"$err\""
        else
            fail "$option: exit $status, \"$err\""
        fi
    done
    "$program" --print --size 40x12 --seed 3 --ticks 20 | grep -q . && pass "--print works" || fail "--print"
    # The unit tests of everything this build has.
    if ctest --test-dir "$build" -j"$(nproc)" -E '^terminal_e2e$' >"$build.ctest" 2>&1; then
        pass "$(grep -o '[0-9]* tests failed out of [0-9]*' "$build.ctest")"
    else
        fail "tests without X11"; grep -E 'Failed|\*\*\*' "$build.ctest" | head >&2
    fi
fi

echo "build options: $failures failure(s)"
[ "$failures" -eq 0 ]
