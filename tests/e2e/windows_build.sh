#!/usr/bin/env bash
# Configures and builds brinewhistle.scr for x64 and x86 with the mingw-w64 toolchain
# files, then checks what each built file carries: the GUI subsystem, no DLLs beyond the
# system's own, exactly one manifest, the icon group, both cursors, the strings and the
# version block. (Only the x64 saver is run, by the wine_*.sh scripts.)
# Usage: tests/e2e/windows_build.sh [BUILD_ROOT]   (default build; makes win-x64, win-x86)
#        BW_BUILD_TYPE=RelWithDebInfo tests/e2e/windows_build.sh ...   (default Release)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build}
build_type=${BW_BUILD_TYPE:-Release}
failures=0
fail() { printf 'FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }
pass() { printf 'ok:   %s\n' "$*"; }

expect_line() {  # FILE PATTERN WHAT
    grep -qE -- "$2" "$1" && pass "$3" || fail "$3 (no match for '$2')"
}

check_scr() {  # ARCH TRIPLE SCR
    local arch=$1 triple=$2 scr=$3 dump headers
    dump=$(mktemp)
    headers=$(mktemp)
    "$triple-windres" -i "$scr" -O rc -o "$dump" || { fail "$arch: windres cannot read $scr"; return; }
    "$triple-objdump" -p "$scr" >"$headers"

    expect_line "$headers" 'Subsystem[[:space:]]+0+2[[:space:]]' "$arch: GUI subsystem"
    local dlls
    dlls=$(awk '/DLL Name:/ {print tolower($3)}' "$headers" | sort -u | tr '\n' ' ')
    local dll unexpected=
    for dll in $dlls; do
        case $dll in
            advapi32.dll|bcrypt.dll|comctl32.dll|gdi32.dll|kernel32.dll|msvcrt.dll|user32.dll) ;;
            *) unexpected="$unexpected $dll" ;;
        esac
    done
    [ -z "$unexpected" ] && pass "$arch: only system DLLs ($dlls)" || fail "$arch: needs$unexpected"

    local manifests
    manifests=$(grep -cE '^[0-9]+ 24 /\* RT_MANIFEST \*/' "$dump")
    [ "$manifests" = 1 ] && pass "$arch: exactly one manifest" || fail "$arch: $manifests manifest resources"
    grep -q 'asInvoker' "$scr" && pass "$arch: manifest asInvoker" || fail "$arch: manifest lacks asInvoker"
    grep -q '<dpiAwareness[^>]*>PerMonitorV2, PerMonitor</dpiAwareness>' "$scr" &&
        grep -q '<dpiAware [^>]*>true/pm</dpiAware>' "$scr" &&
        pass "$arch: manifest per-monitor v2 DPI-aware, true/pm for older systems" ||
        fail "$arch: manifest lacks dpiAwareness PerMonitorV2 or dpiAware true/pm"

    expect_line "$dump" '^128 14 /\* RT_GROUP_ICON \*/' "$arch: icon group 128"
    expect_line "$dump" 'Has 6 elements' "$arch: icon 128 has six images"
    local sizes
    sizes=$(sed -n '/^128 14/,/^END/p' "$dump" | grep -c ', 1, 24, ')
    [ "$sizes" = 6 ] && pass "$arch: six 24-bit icon images" || fail "$arch: $sizes 24-bit icon images"
    expect_line "$dump" '^129 12 /\* RT_GROUP_CURSOR \*/' "$arch: cursor 129"
    expect_line "$dump" '^130 12 /\* RT_GROUP_CURSOR \*/' "$arch: cursor 130"
    expect_line "$dump" '^  1, "Brinewhistle"' "$arch: string 1 (the name in the screen saver list)"
    expect_line "$dump" '^  101, "&About brinewhistle\.\.\."' "$arch: string 101"
    expect_line "$dump" '^  57344, "Brinewhistle"' "$arch: string 57344"
    # The version block is made from the project version: the fixed versions and both texts.
    local version major minor patch
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$(dirname "$scr")/CMakeCache.txt")
    IFS=. read -r major minor patch <<<"$version"
    expect_line "$dump" "FILEVERSION $major, $minor, $patch, 0\$" "$arch: file version $version.0"
    expect_line "$dump" "PRODUCTVERSION $major, $minor, $patch, 0\$" "$arch: product version $version.0"
    expect_line "$dump" "VALUE \"FileVersion\", \"${version//./\\.}\"" "$arch: FileVersion text $version"
    expect_line "$dump" "VALUE \"ProductVersion\", \"${version//./\\.}\"" "$arch: ProductVersion text $version"
    expect_line "$dump" 'VALUE "FileDescription", "Brinewhistle screen saver"' "$arch: FileDescription"
    expect_line "$dump" 'VALUE "InternalName", "brinewhistle\.scr"' "$arch: InternalName"
    expect_line "$dump" 'VALUE "OriginalFilename", "brinewhistle\.scr"' "$arch: OriginalFilename"
    rm -f "$dump" "$headers"
}

python3 "$root/tools/make_icons.py" --check && pass "icon and cursor files match tools/make_icons.py" ||
    fail "resources/*.ico, *.cur are stale"

for arch in x86_64 i686; do
    case $arch in x86_64) dir=$out/win-x64 ;; i686) dir=$out/win-x86 ;; esac
    triple=$arch-w64-mingw32
    command -v "$triple-g++-posix" >/dev/null || { fail "missing $triple-g++-posix (apt-get install g++-mingw-w64-${arch//_/-}-posix)"; continue; }
    if cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" -DCMAKE_BUILD_TYPE="$build_type" -DBW_WERROR=ON >/dev/null &&
        cmake --build "$dir" -j"$(nproc)"; then
        pass "$arch build"
        check_scr "$arch" "$triple" "$dir/brinewhistle.scr"
    else
        fail "$arch build"
    fi
done

if [ "$failures" -gt 0 ]; then
    printf 'windows_build.sh: %d check(s) failed\n' "$failures" >&2
    exit 1
fi
echo "windows_build.sh: all checks passed"
