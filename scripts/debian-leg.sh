#!/usr/bin/env bash
# Runs the tests again inside a Debian root of another release, made with debootstrap into
# a cached folder: Debian 13 as CI's second leg, unstable as a canary.
# Usage: debian-leg.sh trixie|sid [TEST_ARGS...]
#   BW_ROOTS: where the roots are kept (default /var/cache/brinewhistle/roots).
# Installs with the project's own install step (with the network), then runs
# scripts/test.sh --leg inside a network namespace of its own: X11 and Wayland use abstract
# unix sockets, which a chroot would otherwise share with this machine's servers.
set -euo pipefail
root_of_repo="$(cd "$(dirname "$0")/.." && pwd)"
release="${1:-}"
case "$release" in
  trixie|sid) shift ;;
  *) echo "usage: $0 trixie|sid [TEST_ARGS...]" >&2; exit 2 ;;
esac
roots="${BW_ROOTS:-/var/cache/brinewhistle/roots}"
root="$roots/$release"
mirror="${BW_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
say() { printf '=== [%s] %s\n' "$release" "$*"; }

[ "$(id -u)" -eq 0 ] || { echo "$0 needs root (debootstrap, chroot, mounts)" >&2; exit 2; }
"$root_of_repo/scripts/install-deps.sh" leg

if [ ! -e "$root/.bw-made" ]; then
  say "making a minimal Debian $release root in $root"
  rm -rf "$root.new"
  mkdir -p "$roots"
  debootstrap --variant=minbase --include=git,ca-certificates,sudo "$release" "$root.new" "$mirror" >/dev/null
  # unstable's Release file can be older than its validity: take it all the same.
  [ "$release" = sid ] && echo 'Acquire::Check-Valid-Until "false";' >"$root.new/etc/apt/apt.conf.d/99bw-valid"
  touch "$root.new/.bw-made"
  rm -rf "$root"
  mv "$root.new" "$root"
fi

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
}
trap unmount_all EXIT
bind() {  # bind SOURCE TARGET [OPTIONS]
  mountpoint -q "$2" && return 0
  mkdir -p "$2"
  mount --bind "$1" "$2"
  mounted+=("$2")
}
bind /proc "$root/proc"
bind /sys "$root/sys"
bind /dev "$root/dev"
bind /dev/pts "$root/dev/pts"
if ! mountpoint -q "$root/dev/shm"; then
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  mounted+=("$root/dev/shm")
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

# The sources as they stand here, committed or not; the build folders stay from the last run.
src="$root/work/brinewhistle"
say "copying the sources into $src"
mkdir -p "$src"
find "$src" -mindepth 1 -maxdepth 1 ! -name build ! -name dist -exec rm -rf {} +
git -C "$root_of_repo" ls-files -z --cached --others --exclude-standard |
  (cd "$root_of_repo" && tar --null -T - -cf - 2>/dev/null) | tar -xf - -C "$src"

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
say "installing what the tests need"
in_root bash -c "cd /work/brinewhistle && scripts/install-deps.sh leg && scripts/install-deps.sh test && scripts/install-deps.sh compositors"
say "running the tests without a network"
status=0
unshare -n chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  bash -c 'ip link set lo up && cd /work/brinewhistle && exec scripts/test.sh --leg "$@"' leg "$@" || status=$?
say "finished with status $status"
exit "$status"
