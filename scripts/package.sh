#!/usr/bin/env bash
# Builds the release programs and makes dist/: the Debian package (with the web page), the
# two Windows installers, a zip of both Windows savers with the licence, a zip of the web
# page with its font's licence, and SHA256SUMS over all of them.
# The version is the CMake project's; the Debian changelog must name the same one.
# Usage: scripts/package.sh [BUILD_ROOT]
#   (default build/; uses BUILD_ROOT/deb-release, BUILD_ROOT/win-x64, BUILD_ROOT/win-x86 and
#   BUILD_ROOT/web, the page scripts/web.sh builds)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "${1:-$root/build}" && cd "${1:-$root/build}" && pwd)
dist=$root/dist
work=$build/package
jobs=${BW_JOBS:-$(nproc)}

die() { echo "package.sh: $*" >&2; exit 1; }
for tool in cmake dpkg-deb dpkg-shlibdeps dpkg-gencontrol dpkg-parsechangelog wixl sha256sum \
    x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix; do
    command -v "$tool" >/dev/null || die "missing $tool (scripts/install-deps.sh test installs it)"
done

echo "== Web page"
BW_JOBS=$jobs "$root/scripts/web.sh" "$build/web" >/dev/null
for file in index.html LICENSE-GoMono.txt; do
    [ -f "$build/web/$file" ] || die "scripts/web.sh made no $build/web/$file"
done

echo "== Linux program (Release)"
# Debian's hardening flags (fortified functions, read-only relocations bound at start).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$build/deb-release" -DCMAKE_BUILD_TYPE=Release -DBW_TESTS=OFF -DBW_BENCH=OFF \
    -DBW_INSTALL_DESKTOP_ENTRY=ON -DBW_WEB_PAGE_DIR="$build/web" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build/deb-release" -j"$jobs" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/deb-release/CMakeCache.txt")
[ -n "$version" ] || die "no project version in $build/deb-release/CMakeCache.txt"
changelog_version=$(dpkg-parsechangelog -l "$root/packaging/debian/changelog" -S Version)
[ "$changelog_version" = "$version" ] ||
    die "packaging/debian/changelog is at $changelog_version, the project at $version: add a changelog entry"

for arch in x64 x86; do
    echo "== Windows saver ($arch)"
    case $arch in x64) toolchain=mingw-x86_64 ;; x86) toolchain=mingw-i686 ;; esac
    cmake -S "$root" -B "$build/win-$arch" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build/win-$arch" -j"$jobs" --target brinewhistle >/dev/null
done

rm -rf "$dist" "$work"
mkdir -p "$dist" "$work"

# ---- Debian package -------------------------------------------------------------------
echo "== brinewhistle_${version}_amd64.deb"
# Staged where the Debian tools expect a package's files: debian/<package> of a source tree.
control=$work/deb
stage=$control/debian/brinewhistle
DESTDIR=$stage cmake --install "$build/deb-release" --prefix /usr >/dev/null
elf_files=()
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = "177ELF" ] && elf_files+=("$file")
done < <(find "$stage" -type f -print0)
[ ${#elf_files[@]} -gt 0 ] || die "cmake --install put no program into $stage"
for file in "${elf_files[@]}"; do
    strip --strip-unneeded --remove-section=.comment --remove-section=.note "$file"
done
# Manual pages and the changelog compressed as Debian wants them: best, without a time stamp.
find "$stage/usr/share/man" -type f -name '*.[0-9]' -exec gzip -9n {} +
gzip -9n "$stage/usr/share/doc/brinewhistle/changelog"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "${elf_files[@]}"

# Depends comes from the libraries the programs link, as dpkg-shlibdeps finds them.
mkdir -p "$stage/DEBIAN"
# What lies in /etc is the administrator's to change, and dpkg keeps their changes.
(cd "$stage" && find etc -type f | sort | sed 's|^|/|') >"$stage/DEBIAN/conffiles"
chmod 0644 "$stage/DEBIAN/conffiles"
cp "$root/packaging/debian/control" "$root/packaging/debian/changelog" "$control/debian/"
(
    cd "$control"
    dpkg-shlibdeps -Tdebian/substvars "${elf_files[@]}"
    dpkg-gencontrol -pbrinewhistle -Pdebian/brinewhistle -Tdebian/substvars
)
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$root/packaging/debian/changelog" -S Timestamp) \
    dpkg-deb --root-owner-group -Zxz --build "$stage" "$dist/brinewhistle_${version}_amd64.deb" >/dev/null

# ---- Windows installers and zip --------------------------------------------------------
zipdir=$work/zip/brinewhistle-$version-windows
mkdir -p "$zipdir"
# Windows line ends, so Notepad shows the texts as they should.
sed 's/$/\r/' "$root/packaging/windows/INSTALL.txt" >"$zipdir/INSTALL.txt"
sed 's/$/\r/' "$root/LICENSE" >"$zipdir/LICENSE.txt"
for arch in x64 x86; do
    echo "== brinewhistle-$version-$arch.msi"
    case $arch in x64) triple=x86_64-w64-mingw32 ;; x86) triple=i686-w64-mingw32 ;; esac
    mkdir -p "$zipdir/$arch"
    "$triple-strip" -o "$zipdir/$arch/brinewhistle.scr" "$build/win-$arch/brinewhistle.scr"
    # wixl takes source files only by relative paths (an absolute one is not found).
    (cd "$root" && wixl -a "$arch" -D Arch="$arch" -D Version="$version" \
        -D Scr="$(realpath --relative-to=. "$zipdir/$arch/brinewhistle.scr")" \
        -D License="$(realpath --relative-to=. "$zipdir/LICENSE.txt")" \
        -D Icon=resources/brinewhistle.ico -o "$dist/brinewhistle-$version-$arch.msi" \
        packaging/windows/brinewhistle.wxs)
done
echo "== brinewhistle-$version-windows.zip"
(cd "$work/zip" && cmake -E tar cf "$dist/brinewhistle-$version-windows.zip" --format=zip \
    "brinewhistle-$version-windows")

# ---- Web page zip -----------------------------------------------------------------------
echo "== brinewhistle-$version-web.zip"
webdir=$work/zip-web/brinewhistle-$version-web
mkdir -p "$webdir"
cp "$build/web/index.html" "$build/web/LICENSE-GoMono.txt" "$webdir/"
(cd "$work/zip-web" && cmake -E tar cf "$dist/brinewhistle-$version-web.zip" --format=zip \
    "brinewhistle-$version-web")

(cd "$dist" && sha256sum -- *.deb *.msi *.zip >SHA256SUMS)
echo "== dist/"
(cd "$dist" && ls -l)
