#!/usr/bin/env bash
# Checks what scripts/package.sh put into dist/: the Debian package (its files, its
# control data, the licence, the AppStream metadata, the program running from it,
# lintian, the manual page), the Windows installers (the x64 one installed, run, upgraded
# and removed under Wine; the x86 one read, since this machine runs no 32-bit programs),
# the zip and SHA256SUMS; the web page in the .deb and in its own zip; and that every place
# that names the version names the project's.
# Usage: tests/e2e/package_test.sh [DIST]   (default dist/ of this source tree)
. "$(dirname "$0")/wine_lib.sh"

root=$(cd "$(dirname "$0")/../.." && pwd)
dist=$(cd "${1:-$root/dist}" 2>/dev/null && pwd) || e2e_die "no ${1:-$root/dist}: run scripts/package.sh first"
for tool in dpkg-deb dpkg-parsechangelog lintian man wixl msiinfo sha256sum readelf appstreamcli \
    x86_64-w64-mingw32-objdump x86_64-w64-mingw32-windres; do
    command -v "$tool" >/dev/null || e2e_die "missing $tool (scripts/install-deps.sh test installs it)"
done
version=$(sed -n 's/^project(brinewhistle VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
deb=$dist/brinewhistle_${version}_amd64.deb
msi64=$dist/brinewhistle-$version-x64.msi
msi32=$dist/brinewhistle-$version-x86.msi
zip=$dist/brinewhistle-$version-windows.zip
webzip=$dist/brinewhistle-$version-web.zip
for file in "$deb" "$msi64" "$msi32" "$zip" "$webzip" "$dist/SHA256SUMS"; do
    [ -f "$file" ] || e2e_die "no $file: run scripts/package.sh first"
done
expect_eq() {  # WHAT ACTUAL EXPECTED
    if [ "$2" = "$3" ]; then e2e_pass "$1"; else e2e_fail "$1: got '$2', expected '$3'"; fi
}
tmp=$(mktemp -d /tmp/bw-package.XXXXXX)
trap 'rm -rf "$tmp"; e2e_cleanup' EXIT

# ---- Debian package ---------------------------------------------------------------------
e2e_log "-- $(basename "$deb")"
dpkg-deb -x "$deb" "$tmp/deb" || e2e_die "dpkg-deb cannot unpack $deb"
program=$tmp/deb/usr/bin/brinewhistle
help=$("$program" --help 2>&1)

expected="/etc/pam.d/brinewhistle
/usr/bin/brinewhistle
/usr/libexec/xscreensaver/brinewhistle
/usr/share/applications/brinewhistle.desktop
/usr/share/brinewhistle/autostart/brinewhistle-idle.desktop
/usr/share/brinewhistle/web/LICENSE-GoMono.txt
/usr/share/brinewhistle/web/index.html
/usr/share/doc/brinewhistle/changelog.gz
/usr/share/doc/brinewhistle/copyright
/usr/share/icons/hicolor/256x256/apps/brinewhistle.png
/usr/share/icons/hicolor/48x48/apps/brinewhistle.png
/usr/share/man/man1/brinewhistle.1.gz
/usr/share/metainfo/example.brinewhistle.Brinewhistle.metainfo.xml
/usr/share/xscreensaver/config/brinewhistle.xml"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' | sort)
expected=$(sort <<<"$expected")
if [ "$files" = "$expected" ]; then
    e2e_pass "file list: $(tr '\n' ' ' <<<"$files")"
else
    e2e_fail "file list differs (- expected, + in the package):"
    diff <(echo "$expected") <(echo "$files") | grep '^[<>]' | sed 's/^</  -/; s/^>/  +/' >&2
fi
expect_eq "owner of every entry is root/root" "$(dpkg-deb -c "$deb" | awk '$2 != "root/root"' | wc -l)" 0

expect_eq "Package" "$(dpkg-deb -f "$deb" Package)" brinewhistle
expect_eq "Version is the project's" "$(dpkg-deb -f "$deb" Version)" "$version"
expect_eq "Architecture" "$(dpkg-deb -f "$deb" Architecture)" amd64
depends=$(dpkg-deb -f "$deb" Depends)
# Computed from the binary: versioned, and naming the C and C++ runtimes it links.
if [[ $depends == *"libc6 (>= "* && $depends == *"libstdc++6 (>= "* ]]; then
    e2e_pass "Depends from the binary: $depends"
else
    e2e_fail "Depends does not look computed: '$depends'"
fi
# The Wayland front end links the client library, xkbcommon and libdecor; libdecor's
# plugin, which draws a window's frame where the compositor does not, is loaded at run time.
for library in libwayland-client0 libxkbcommon0 libdecor-0-0; do
    if [[ $depends == *"$library"* ]]; then e2e_pass "Depends names $library"; else e2e_fail "Depends lacks $library"; fi
done
# The lock checks passwords through PAM, GNOME's idle monitor and logind are asked over
# D-Bus (sd-bus), the X server's screen saver through libXss.
for library in libpam0g libsystemd0 libxss1; do
    if [[ $depends == *"$library"* ]]; then e2e_pass "Depends names $library"; else e2e_fail "Depends lacks $library"; fi
done
expect_eq "the PAM service is a conffile" "$(dpkg-deb --info "$deb" conffiles)" \
    /etc/pam.d/brinewhistle
pam_file=$tmp/deb/etc/pam.d/brinewhistle
expect_eq "the PAM service takes the system's common auth" "$(grep -v '^#' "$pam_file" | grep .)" "@include common-auth"
autostart=$tmp/deb/usr/share/brinewhistle/autostart/brinewhistle-idle.desktop
expect_eq "the autostart entry starts the idle saver, locking" "$(sed -n 's/^Exec=//p' "$autostart")" \
    "brinewhistle --idle 300 --lock"
expect_eq "the autostart entry is not where desktops start entries by themselves" \
    "$(dpkg-deb -c "$deb" | grep -c 'xdg/autostart')" 0
expect_eq "Recommends libdecor's frame plugin" "$(dpkg-deb -f "$deb" Recommends)" libdecor-0-plugin-1-cairo

if readelf -S "$program" | grep -qE '\.symtab|\.debug_'; then e2e_fail "/usr/bin/brinewhistle is not stripped"; else e2e_pass "/usr/bin/brinewhistle stripped"; fi
# One copy of the program: the hack is a relative link to it.
hack=$tmp/deb/usr/libexec/xscreensaver/brinewhistle
if [ -L "$hack" ]; then
    expect_eq "the hack links to the program" "$(readlink "$hack")" ../../bin/brinewhistle
else
    e2e_fail "the hack is not a symbolic link"
fi
for gz in usr/share/man/man1/brinewhistle.1.gz usr/share/doc/brinewhistle/changelog.gz; do
    # gzip -n: no name and a zero time stamp in the header, so rebuilds give equal bytes.
    flags_and_time=$(od -An -tu1 -j3 -N5 "$tmp/deb/$gz" | tr -s ' ' | sed 's/^ //')
    expect_eq "$gz made with gzip -n" "$flags_and_time" "0 0 0 0 0"
done
copyright=$tmp/deb/usr/share/doc/brinewhistle/copyright
expect_eq "copyright in the machine-readable format" "$(head -1 "$copyright")" \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
# Ours, and the web page's font's.
expect_eq "copyright: the licences" "$(sed -n 's/^License: //p' "$copyright" | sort -u | tr '\n' '|')" \
    "BSD-3-clause|Expat|Expat and BSD-3-clause|"
# The last paragraph's Expat text is LICENSE's, less its title and copyright lines.
expect_eq "copyright: the licence text is LICENSE's" \
    "$(awk -v RS= '{last = $0} END {print last}' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//')" \
    "$(tail -n +5 "$root/LICENSE")"
expect_eq "copyright line" "$(sed -n 's/^Copyright: //p' "$copyright" | sort -u)" "2026 the brinewhistle team"

metainfo=$tmp/deb/usr/share/metainfo/example.brinewhistle.Brinewhistle.metainfo.xml
if appstream_out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
    e2e_pass "appstreamcli validate --no-net passes the metainfo"
else
    e2e_fail "appstreamcli validate --no-net:"
    echo "$appstream_out" >&2
fi
# The whole tree: the metainfo's launchable names the installed desktop entry.
if appstream_out=$(appstreamcli validate-tree --no-net "$tmp/deb" 2>&1); then
    e2e_pass "appstreamcli validate-tree --no-net passes the package's tree"
else
    e2e_fail "appstreamcli validate-tree --no-net:"
    echo "$appstream_out" >&2
fi

# The hack's settings page, written as XScreenSaver's own hacks write theirs: plain
# sentences, the address on a line of its own, "Written by ...; YEAR." last. Markup in the
# text would show raw in xscreensaver-settings.
description=$(python3 - "$tmp/deb/usr/share/xscreensaver/config/brinewhistle.xml" <<'PY'
import sys, xml.etree.ElementTree as tree
print(tree.parse(sys.argv[1]).getroot().findtext("_description").strip())
PY
) || e2e_fail "the XScreenSaver settings XML does not parse"
expect_eq "XScreenSaver description: last line" "$(tail -1 <<<"$description")" "Written by the brinewhistle team; 2026."
expect_eq "XScreenSaver description: the address on its own line" \
    "$(grep -n 'https\?://' <<<"$description")" "$(($(wc -l <<<"$description") - 2)):https://brinewhistle.example/"
expect_eq "XScreenSaver description: no markup" "$(grep -c '[<>]' <<<"$description")" 0

expect_eq "--version" "$("$program" --version)" "brinewhistle $version"
expect_eq "debian changelog version" "$(dpkg-parsechangelog -l "$root/packaging/debian/changelog" -S Version)" "$version"
expect_eq "manual page header version" \
    "$(sed -n 's/^\.TH .*"brinewhistle \([0-9.]*\)".*/\1/p' "$root/packaging/brinewhistle.1")" "$version"
expect_eq "AppStream release version" "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo")" "$version"
picture=$("$program" --print --size 80x25)
status=$?
expect_eq "--print exit status" "$status" 0
expect_eq "--print rows" "$(wc -l <<<"$picture")" 25
if grep -q '~~~~~~~~~~' <<<"$picture"; then e2e_pass "--print shows the water"; else e2e_fail "--print shows no water"; fi

lintian_out=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges')
if grep -q '^E:' <<<"$lintian_out"; then
    e2e_fail "lintian errors:"
    grep '^E:' <<<"$lintian_out" >&2
else
    e2e_pass "lintian: no errors${lintian_out:+ (other tags: $(grep -c . <<<"$lintian_out"))}"
fi
[ -n "$lintian_out" ] && e2e_log "$lintian_out"

man_errors=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$tmp/deb/usr/share/man/man1/brinewhistle.1.gz" 2>&1 >"$tmp/man.txt")
expect_eq "man --warnings -l: no warnings" "$man_errors" ""
# Every option of --help is in the manual page.
missing=""
for option in $(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u); do
    grep -q -- "$option" "$tmp/man.txt" || missing+=" $option"
done
expect_eq "options of --help missing from the manual page" "${missing:-none}" none
for section in FILES "EXIT STATUS" XSCREENSAVER; do
    if grep -q "^$section" "$tmp/man.txt"; then e2e_pass "manual page has $section"; else e2e_fail "manual page lacks $section"; fi
done

# ---- Web page, in the .deb and in its zip -------------------------------------------------
webpage=$tmp/deb/usr/share/brinewhistle/web/index.html
mkdir -p "$tmp/webzip"
(cd "$tmp/webzip" && cmake -E tar xf "$webzip") || e2e_fail "cannot unpack $webzip"
webtop=brinewhistle-$version-web
expect_eq "web zip contents" "$(cd "$tmp/webzip" && find . -type f | sort | tr '\n' ' ')" \
    "./$webtop/LICENSE-GoMono.txt ./$webtop/index.html "
if cmp -s "$webpage" "$tmp/webzip/$webtop/index.html"; then
    e2e_pass "the .deb and the web zip hold the same page"
else
    e2e_fail "the page in the .deb differs from the one in the web zip"
fi
webbytes=$(du -cb "$tmp/webzip/$webtop"/* | tail -1 | cut -f1)
if [ "$webbytes" -le 1048576 ]; then e2e_pass "the web page is $webbytes bytes in all (at most 1 MB)"; else e2e_fail "the web page is $webbytes bytes, over 1 MB"; fi
expect_eq "the web page's title and version" \
    "$(grep -o '<title>[^<]*</title>' "$webpage")|$(grep -c "brinewhistle $version, by the brinewhistle team" "$webpage")" \
    "<title>brinewhistle</title>|1"
# Debian's font licence, shipped beside the page and quoted in it.
expect_eq "the font's licence beside the page" "$(grep -c 'Bigelow & Holmes' "$tmp/webzip/$webtop/LICENSE-GoMono.txt")" 1
expect_eq "the font's licence in the page" "$(grep -c 'Redistributions in binary form must reproduce' "$webpage")" 1
# Nothing the page loads from elsewhere: no address to fetch in any src or href but its
# credit link.
expect_eq "the web page's addresses" "$(grep -oE '(src|href)="[^"]*"' "$webpage" | sort -u | tr '\n' ' ')" \
    'href="https://brinewhistle.example/" '

# ---- Windows installers, read -----------------------------------------------------------
msi_check() {  # ARCH MSI TEMPLATE FOLDER COMPONENT_ATTRIBUTES
    local arch=$1 msi=$2
    expect_eq "$arch msi: platform" "$(msiinfo suminfo "$msi" | sed -n 's/^Template: //p')" "$3"
    local property
    property=$(msiinfo export "$msi" Property | tr -d '\r')
    expect_eq "$arch msi: Manufacturer" "$(awk -F'\t' '$1 == "Manufacturer" {print $2}' <<<"$property")" "the brinewhistle team"
    expect_eq "$arch msi: ProductVersion" "$(awk -F'\t' '$1 == "ProductVersion" {print $2}' <<<"$property")" "$version"
    expect_eq "$arch msi: ARPPRODUCTICON" "$(awk -F'\t' '$1 == "ARPPRODUCTICON" {print $2}' <<<"$property")" brinewhistle.ico
    expect_eq "$arch msi: saver component in $4" \
        "$(msiinfo export "$msi" Component | tr -d '\r' | awk -F'\t' '$1 == "Saver" {print $3, $4}')" "$4 $5"
    expect_eq "$arch msi: its files" "$(msiinfo export "$msi" File | tr -d '\r' | awk -F'\t' 'NR > 3 {print $3}' | sort | tr '\n' ' ')" \
        "LICENSE.txt brinewhistle.scr "
    expect_eq "$arch msi: the licence in" \
        "$(msiinfo export "$msi" Component | tr -d '\r' | awk -F'\t' '$1 == "License" {print $3}')" INSTALLFOLDER
    if msiinfo export "$msi" InstallExecuteSequence | grep -q RemoveExistingProducts; then
        e2e_pass "$arch msi: removes an older version (major upgrade)"
    else
        e2e_fail "$arch msi: no RemoveExistingProducts, so no upgrade in place"
    fi
}
msi_check x64 "$msi64" "x64;1033" System64Folder 256
msi_check x86 "$msi32" "Intel;1033" SystemFolder 0

# ---- Zip and checksums ------------------------------------------------------------------
mkdir -p "$tmp/zip"
(cd "$tmp/zip" && cmake -E tar xf "$zip") || e2e_fail "cannot unpack $zip"
top=brinewhistle-$version-windows
expect_eq "zip contents" "$(cd "$tmp/zip" && find . -type f | sort | tr '\n' ' ')" \
    "./$top/INSTALL.txt ./$top/LICENSE.txt ./$top/x64/brinewhistle.scr ./$top/x86/brinewhistle.scr "
expect_eq "zip: LICENSE.txt is LICENSE with Windows line ends" "$(tr -d '\r' <"$tmp/zip/$top/LICENSE.txt")" "$(cat "$root/LICENSE")"
# The saver's version resource: the fixed version and both strings are the project's.
IFS=. read -r major minor patch <<<"$version"
for arch in x64 x86; do
    resources=$(x86_64-w64-mingw32-windres -i "$tmp/zip/$top/$arch/brinewhistle.scr" -O rc 2>/dev/null)
    expect_eq "zip: $arch saver's version resource" \
        "$(grep -oE '(FILEVERSION|PRODUCTVERSION) [0-9, ]+|VALUE "(FileVersion|ProductVersion)", "[^"]*"' <<<"$resources" | tr '\n' '|')" \
        "FILEVERSION $major, $minor, $patch, 0|PRODUCTVERSION $major, $minor, $patch, 0|VALUE \"FileVersion\", \"$version\"|VALUE \"ProductVersion\", \"$version\"|"
done
expect_eq "zip: x64 saver" "$(x86_64-w64-mingw32-objdump -f "$tmp/zip/$top/x64/brinewhistle.scr" 2>/dev/null | sed -n 's/.*file format //p')" pei-x86-64
expect_eq "zip: x86 saver" "$(x86_64-w64-mingw32-objdump -f "$tmp/zip/$top/x86/brinewhistle.scr" 2>/dev/null | sed -n 's/.*file format //p')" pei-i386
if grep -q 'Right-click brinewhistle.scr and choose "Install"' "$tmp/zip/$top/INSTALL.txt" && grep -q $'\r$' "$tmp/zip/$top/INSTALL.txt"; then
    e2e_pass "zip: INSTALL.txt says how to install by hand, with Windows line ends"
else
    e2e_fail "zip: INSTALL.txt lacks the right-click instructions or Windows line ends"
fi
expect_eq "SHA256SUMS names" "$(awk '{print $2}' "$dist/SHA256SUMS" | sort | tr '\n' ' ')" \
    "$(cd "$dist" && ls -- *.deb *.msi *.zip | sort | tr '\n' ' ')"
if (cd "$dist" && sha256sum --quiet -c SHA256SUMS); then e2e_pass "SHA256SUMS match"; else e2e_fail "SHA256SUMS do not match"; fi

# ---- The x64 installer under Wine -------------------------------------------------------
e2e_setup "$msi64"
trap 'rm -rf "$tmp"; e2e_cleanup' EXIT
system32=$WINEPREFIX/drive_c/windows/system32
installed=$system32/brinewhistle.scr
msiexec() { "$WINE64" msiexec "$@" >/dev/null 2>&1; }
# The installed products of our publisher: "name|version" per line.
products() {
    "$WINE64" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
        awk '/^HKEY/ {name = ""; ver = ""; pub = ""}
             $1 == "DisplayName" {sub(/^ *DisplayName +REG_SZ +/, ""); name = $0}
             $1 == "DisplayVersion" {ver = $3}
             $1 == "Publisher" {sub(/^ *Publisher +REG_SZ +/, ""); pub = $0; if (pub == "the brinewhistle team") print name "|" ver}'
}
wait_for() {  # TEST...: up to about 10 s
    local tries
    for tries in $(seq 100); do "$@" && return 0; sleep 0.1; done
    return 1
}

msiexec /i "$(winepath -w "$msi64" 2>/dev/null || echo "Z:$msi64")" /qn
if wait_for test -f "$installed"; then e2e_pass "msiexec /i puts brinewhistle.scr into C:\\windows\\system32"; else e2e_fail "no brinewhistle.scr in C:\\windows\\system32 after msiexec /i"; fi
if cmp -s "$installed" "$tmp/zip/$top/x64/brinewhistle.scr"; then e2e_pass "it is the x64 saver"; else e2e_fail "the installed file is not the x64 saver"; fi
expect_eq "listed once in the installed programs" "$(products)" "Brinewhistle screen saver (64-bit)|$version"
license_installed=$WINEPREFIX/drive_c/Program\ Files/brinewhistle/LICENSE.txt
if cmp -s "$license_installed" "$tmp/zip/$top/LICENSE.txt"; then e2e_pass "msiexec /i puts LICENSE.txt into C:\\Program Files\\brinewhistle"; else e2e_fail "no LICENSE.txt in C:\\Program Files\\brinewhistle"; fi
icon=$("$WINE64" reg query 'HKLM\Software\Classes\Installer\Products' /s /v ProductIcon 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *ProductIcon *REG_SZ *//p' | head -1)
icon_file=$(winepath -u "$icon" 2>/dev/null)
if [ -n "$icon" ] && cmp -s "$icon_file" "$root/resources/brinewhistle.ico"; then
    e2e_pass "the installed-programs list shows our icon ($icon)"
else
    e2e_fail "no product icon, or not ours: '$icon'"
fi

E2E_SCR='C:\windows\system32\brinewhistle.scr'
e2e_start /s
if window=$(e2e_saver_window); then
    expect_eq "the installed saver runs with /s, full screen" "$(e2e_geometry "$window")" "1920x1080+0+0"
    sleep 1
    xdotool windowfocus "$window"
    xdotool key space
    e2e_expect_ended "the installed saver on a key"
else
    e2e_fail "the installed saver showed no window with /s"
fi
e2e_stop

msiexec /x "$(winepath -w "$msi64")" /qn
if wait_for test ! -e "$installed"; then e2e_pass "msiexec /x removes brinewhistle.scr"; else e2e_fail "brinewhistle.scr still there after msiexec /x"; fi
if wait_for test ! -e "$license_installed"; then e2e_pass "msiexec /x removes LICENSE.txt"; else e2e_fail "LICENSE.txt still there after msiexec /x"; fi
expect_eq "no longer in the installed programs" "$(products)" ""

# An older version, then this one: replaced in place, listed once.
mkdir -p "$tmp/old"
printf 'an older saver\n' >"$tmp/old/brinewhistle.scr"
(cd "$root" && wixl -a x64 -D Arch=x64 -D Version=1.2.0 -D Scr="$(realpath --relative-to=. "$tmp/old/brinewhistle.scr")" \
    -D License=LICENSE -D Icon=resources/brinewhistle.ico -o "$tmp/old/old.msi" packaging/windows/brinewhistle.wxs) 2>/dev/null ||
    e2e_die "could not build the older installer"
msiexec /i "$(winepath -w "$tmp/old/old.msi")" /qn
wait_for cmp -s "$installed" "$tmp/old/brinewhistle.scr" || e2e_fail "the older installer did not install"
expect_eq "the older version is listed" "$(products)" "Brinewhistle screen saver (64-bit)|1.2.0"
msiexec /i "$(winepath -w "$msi64")" /qn
if wait_for cmp -s "$installed" "$tmp/zip/$top/x64/brinewhistle.scr"; then e2e_pass "the upgrade replaces the file"; else e2e_fail "the upgrade left the older file"; fi
expect_eq "after the upgrade only the new version is listed" "$(products)" "Brinewhistle screen saver (64-bit)|$version"
msiexec /x "$(winepath -w "$msi64")" /qn
wait_for test ! -e "$installed" && e2e_pass "uninstall after the upgrade removes the file" || e2e_fail "file left after uninstalling the upgrade"
expect_eq "nothing listed after uninstalling the upgrade" "$(products)" ""

e2e_finish
