#!/usr/bin/env bash
# The .deb as a user of a bare Debian 12 gets it: a fresh minimal bookworm
# root made with mmdebstrap (or debootstrap) from the machine's apt sources,
# the package installed there by apt with its Depends only, and the installed
# program started inside on a PDF and an mp4 (fresh_root.mjs). Prints what it
# found, like bench/; without the tools it says so and exits 0.
#   fresh_root.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${1:-$source_dir/build}

skip() {
  echo "fresh root: skipped ($*)"
  exit 0
}
if command -v mmdebstrap >/dev/null; then maker=mmdebstrap
elif command -v debootstrap >/dev/null; then maker=debootstrap
else skip "no mmdebstrap or debootstrap"; fi
for tool in bwrap cpack ffmpeg node xvfb-run dbus-run-session python3 /usr/bin/WebKitWebDriver; do
  command -v "$tool" >/dev/null || skip "no $tool"
done
[ -f "$build/CPackConfig.cmake" ] || skip "no build in $build"
[ -d "$source_dir/tests/e2e/node_modules" ] || skip "tests/e2e/node_modules missing"
sources=$(grep -l 'bookworm' /etc/apt/sources.list.d/*.sources 2>/dev/null | xargs -r grep -l '/debian' || true)
[ -n "$sources" ] || skip "no bookworm apt source"
[ "$(id -u)" = 0 ] || skip "not root"

work=$(mktemp -d /tmp/kelvara-fresh-XXXXXX)
trap 'rm -rf "$work"' EXIT
start=$(date +%s)
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
deb=$(ls "$work"/deb/*.deb)
root="$work/root"
install="DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends /tmp/$(basename "$deb")"
if [ "$maker" = mmdebstrap ]; then
  # shellcheck disable=SC2086
  cat $sources | mmdebstrap --variant=apt --quiet \
    --customize-hook="copy-in $deb /tmp" \
    --customize-hook="chroot \"\$1\" sh -c '$install'" \
    bookworm "$root" - >"$work/root.log" 2>&1 || {
    tail -n 40 "$work/root.log"
    exit 1
  }
else
  mirror=$(sed -n 's/^URIs: *//p' $sources | head -n1)
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/root.log" 2>&1 || {
    tail -n 40 "$work/root.log"
    exit 1
  }
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  cp "$deb" "$root/tmp/"
  chroot "$root" sh -c "apt-get update -q && $install" >>"$work/root.log" 2>&1 || {
    tail -n 40 "$work/root.log"
    exit 1
  }
fi
echo "fresh root: made with $maker and the package installed in $(($(date +%s) - start)) s"

# The program runs in the root as its own mount namespace (WebKit's sandbox
# needs a real root mount, which chroot does not give), sharing /tmp for the
# X and D-Bus sockets and the test's files, and the folder of the session's
# accessibility bus, which WebKit's D-Bus proxy binds.
cat >"$work/kelvara-in-root" <<SH
#!/bin/sh
exec bwrap --bind "$root" / --dev-bind /dev /dev --bind /proc /proc --ro-bind /sys /sys \\
  --bind /tmp /tmp --bind-try "$HOME/.cache/at-spi" "$HOME/.cache/at-spi" \\
  --die-with-parent /usr/bin/kelvara "\$@"
SH
chmod 0755 "$work/kelvara-in-root"
dbus-run-session -- xvfb-run -a -s '-screen 0 1400x900x24' \
  node "$here/fresh_root.mjs" "$work/kelvara-in-root"
