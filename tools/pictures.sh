#!/usr/bin/env bash
# Makes the README's pictures from the current sources: its --print example and
# docs/aquarium.png with the Linux program, docs/web.png (the web page in headless
# Chromium), and docs/saver.png (the saver with /s) and
# docs/dialog.png (the configuration dialog with /c) with the x64 saver under Wine on a
# 1920x1080 Xvfb screen.
# Usage: tools/pictures.sh [--no-wine]   (--no-wine: not the two under Wine)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
wine=yes
case "${1:-}" in
    "") ;;
    --no-wine) wine=no ;;
    *) echo "usage: $0 [--no-wine]" >&2; exit 2 ;;
esac

echo "== Linux program (build/release)"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBW_TESTS=OFF -DBW_BENCH=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target brinewhistle >/dev/null
echo "== docs/aquarium.png"
# The README shows this command beside the picture: the two must not drift apart.
aquarium="build/release/brinewhistle --png docs/aquarium.png --geometry 1280x720 --ticks 150 --seed 5 --fish 10"
grep -qF "\`$aquarium\`" README.md || { echo "README.md does not show \`$aquarium\`" >&2; exit 1; }
$aquarium

echo "== README.md: the --print example"
print="build/release/brinewhistle --print --size 80x24 --seed 5 --ticks 150"
grep -qF "\`$print\` gives:" README.md || { echo "README.md does not show \`$print\`" >&2; exit 1; }
$print | sed 's/ *$//' >build/release/print.txt
# The code block after the line that shows the command gets the new text.
awk -v shown="\`$print\` gives:" -v text=build/release/print.txt '
    state == 0 { print; if (index($0, shown)) state = 1; next }
    state == 1 { print; if ($0 == "```") { while ((getline line < text) > 0) print line; state = 2 }; next }
    state == 2 { if ($0 == "```") { print; state = 3 }; next }
    { print }' README.md >build/release/README.md
mv build/release/README.md README.md

echo "== docs/web.png"
scripts/web.sh >/dev/null
web="tools/web_picture.py build/web/index.html 'seed=5&ticks=150&fish=10' 1280x720 docs/web.png"
grep -qF "\`python3 $web\`" README.md || { echo "README.md does not show \`python3 $web\`" >&2; exit 1; }
python3 tools/web_picture.py build/web/index.html 'seed=5&ticks=150&fish=10' 1280x720 docs/web.png

[ "$wine" = yes ] || exit 0
echo "== Windows saver (build/win-x64)"
# A toolchain file counts only when the build folder is made.
[ -f build/win-x64/CMakeCache.txt ] ||
    cmake -S . -B build/win-x64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/win-x64 -j"$(nproc)" --target brinewhistle >/dev/null

# The end-to-end tests' Wine and Xvfb set-up: a private prefix and display, cleaned up on
# exit. Its steps test their outcomes themselves (ending a saver reports the signal), so
# from here on a failure is caught where it matters, not by set -e.
set +e
. tests/e2e/wine_lib.sh
e2e_setup build/win-x64/brinewhistle.scr
# Under 256 colours the pictures are a third of their size; the text has fewer colours.
keep() { convert "$1" "PNG8:$2" && echo "   $2" || e2e_die "could not write $2"; }

echo "== docs/saver.png"
e2e_start /s
window=$(e2e_saver_window) || e2e_die "the saver showed no window with /s"
# A few seconds for the fish to swim in and the seaweed to grow.
sleep 4
e2e_screenshot "$E2E_TMP/saver.png"
e2e_stop
keep "$E2E_TMP/saver.png" docs/saver.png

echo "== docs/dialog.png"
# No window manager here: unmanaged, Wine draws the caption and frame as Windows would.
"$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 ||
    e2e_die "could not switch Wine to unmanaged windows"
e2e_start /c
window=
for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^brinewhistle$' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || e2e_die "the saver showed no dialog with /c"
# The live preview's first frames.
sleep 2
geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h "+" x "+" y}')
e2e_screenshot "$E2E_TMP/dialog.png"
e2e_stop
convert "$E2E_TMP/dialog.png" -crop "$geometry" +repage "$E2E_TMP/dialog-crop.png"
keep "$E2E_TMP/dialog-crop.png" docs/dialog.png
