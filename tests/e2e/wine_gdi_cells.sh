#!/usr/bin/env bash
# The GDI backend's fast paths under Wine's real GDI: gdi_cells_check.exe (built beside
# the saver) draws random frames into two windows, as the saver does and as a plain
# DrawTextA redraw of every cell, and compares what the two windows show pixel for pixel.
# Usage: tests/e2e/wine_gdi_cells.sh path/to/brinewhistle.scr [path/to/gdi_cells_check.exe]
. "$(dirname "$0")/wine_lib.sh"
e2e_setup "${1:-}"
CHECK_EXE=$(readlink -f "${2:-$(dirname "$E2E_SCR")/gdi_cells_check.exe}")
[ -f "$CHECK_EXE" ] || e2e_die "check program not found: $CHECK_EXE"

out="$E2E_TMP/check.out"
if timeout 300 "$WINE64" "$CHECK_EXE" 400 >"$out" 2>&1 && grep -q '^ALL EQUAL' "$out"; then
    tr -d '\r' <"$out" | grep -E '^[0-9]+x[0-9]+:' | while read -r line; do e2e_pass "$line"; done
else
    e2e_fail "cached cells differ from a plain redraw: $(tr -d '\r' <"$out" | grep -vE '^[0-9a-f]{4}:(fixme|err)' | tail -3)"
fi

[ "$E2E_FAILURES" -eq 0 ] || { echo "wine_gdi_cells.sh: $E2E_FAILURES check(s) failed" >&2; exit 1; }
echo "wine_gdi_cells.sh: all checks passed"
