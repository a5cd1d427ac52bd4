#!/usr/bin/env bash
# Installs the Debian packages a task needs, only when something is missing.
# Usage: install-deps.sh run|test|web|compositors|leg
# Works on Debian 12 and 13 (and Ubuntu): no name pinned to one release's version.
set -euo pipefail

# The Linux program draws pixels with FreeType and fontconfig, writes PNG with libpng and
# talks to X11 with Xlib and MIT-SHM; DejaVu Sans Bold is its default font on Debian and
# the face Wine draws the saver's text and dialog with, so no test relies on whatever
# fonts a machine happens to have.
# terminfo (libtinfo, in libncurses-dev) tells the terminal saver what $TERM can do.
# python3 makes the X11 window's icon table from the program's icon at build time.
# On Wayland it speaks libwayland-client with glue that wayland-scanner makes from
# wayland-protocols' XML, reads keys through xkbcommon and has libdecor (with its cairo
# plugin, which draws the frame) decorate its window where the compositor does not.
# The idle saver waits on the X server's screen saver through libXss and on GNOME's idle
# monitor over D-Bus with sd-bus (libsystemd, which also asks logind to lock); --lock
# checks passwords through PAM.
pixel_packages=(pkg-config libfreetype-dev libfontconfig-dev libpng-dev libx11-dev libxext-dev fonts-dejavu-core
  libncurses-dev python3 libwayland-dev wayland-protocols libxkbcommon-dev libdecor-0-dev
  libdecor-0-plugin-1-cairo libxss-dev libsystemd-dev libpam0g-dev)
run_packages=(cmake g++ make "${pixel_packages[@]}")
# The web page: Debian's emscripten (with its own clang and a frozen cache) and Node to run
# its tools; the page's font is a subset of Go Mono (fonts-go) made with fontTools, WOFF2
# needing brotli. Its tests add GoogleTest's sources (built for WebAssembly), chromium and
# Firefox ESR.
web_packages=(cmake make python3 emscripten nodejs python3-fonttools python3-brotli fonts-go)
# The Wayland end-to-end tests run sway headless (grim takes its pictures, wtype types,
# Xwayland carries the X11 path for the measured comparison) and GNOME's mutter headless
# in a D-Bus session of its own (dbus-run-session), beside a stand-in of GNOME's session
# manager (python3-gi); the lock's tests make a user (passwd) whose password PAM checks
# (libpam-modules); gcc builds the X11 idle test's suspending client. The damage tests
# hold our banded regions to pixman's; valgrind counts the instructions of a tick
# (measure_ticks.sh).
test_packages=(cmake g++ make "${pixel_packages[@]}" libgtest-dev libgmock-dev libbenchmark-dev tmux
  libpixman-1-dev valgrind
  xscreensaver xscreensaver-data-extra passwd procps python3-gi libpam-modules gcc
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64-x86-64
  wine64 wine xvfb xdotool imagemagick x11-utils x11-xserver-utils python3 gdb
  clang libclang-rt-dev
  dpkg-dev lintian man-db wixl msitools appstream
  "${web_packages[@]}" googletest chromium firefox-esr
  sway grim wtype xwayland mutter dbus-daemon swayidle)

# The Wayland tests' wider compositor matrix (KWin, labwc, weston, cage), run where the
# release has today's versions (tests/e2e/wayland_matrix.sh).
compositor_packages=(kwin-wayland labwc weston cage dbus-daemon)
# What runs a leg of CI in a Debian root of its own (scripts/debian-leg.sh).
leg_packages=(debootstrap iproute2 util-linux)

case "${1:-}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  web) wanted=("${web_packages[@]}") ;;
  compositors) wanted=("${compositor_packages[@]}") ;;
  leg) wanted=("${leg_packages[@]}") ;;
  *) echo "usage: $0 run|test|web|compositors|leg" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The wlr layer-shell protocol (the saver's overlay and the wallpaper's background layer on
# Wayland) is not in wayland-protocols. Debian ships its XML only inside a Rust crate's
# sources, whose Rust dependencies nothing here needs: librust-wayland-protocols-wlr-dev
# from Debian 13 on, librust-wayland-protocols-dev before. Unpack the XML alone from
# whichever this release has into /usr/local/share/wlr-protocols, where
# cmake/wayland.cmake looks (as it looks in /usr/share/wlr-protocols, where other systems
# install it).
wlr_dir=/usr/local/share/wlr-protocols
layer_xml=wlr-layer-shell-unstable-v1.xml
layer_packages=(librust-wayland-protocols-wlr-dev librust-wayland-protocols-dev)
have_layer_shell() {
  [ -e "$wlr_dir/unstable/$layer_xml" ] || [ -e "/usr/share/wlr-protocols/unstable/$layer_xml" ] ||
    compgen -G "/usr/share/cargo/registry/wayland-protocols-*/wlr-protocols/unstable/$layer_xml" >/dev/null
}
download_layer_xml() {  # download_layer_xml DIR: the first package of layer_packages this release has
  local package
  for package in "${layer_packages[@]}"; do
    (cd "$1" && apt-get download -qq "$package" 2>/dev/null) && return 0
  done
  return 1
}
case "$1" in run|test)
  if ! have_layer_shell; then
    work=$(mktemp -d)
    # apt's download user must be able to write there.
    chmod 0777 "$work"
    if ! download_layer_xml "$work"; then
      $sudo apt-get update -qq
      download_layer_xml "$work" || { echo "none of ${layer_packages[*]} can be downloaded" >&2; exit 1; }
    fi
    for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$work/unpacked"; done
    found=("$work"/unpacked/usr/share/cargo/registry/wayland-protocols-*/wlr-protocols/unstable/"$layer_xml")
    [ -e "${found[0]}" ] || { echo "no $layer_xml in $(basename "$work"/*.deb)" >&2; exit 1; }
    $sudo mkdir -p "$wlr_dir/unstable"
    $sudo cp "$(dirname "${found[0]}")"/*.xml "$wlr_dir/unstable/"
    rm -rf "$work"
    echo "Unpacked the wlr protocol XML into $wlr_dir/unstable"
  fi
esac
