#!/bin/sh
# Builds the .deb and .rpm with cpack into a throw-away folder and checks what
# they install: the desktop entry, the AppStream file and lintian's errors.
# Skipped (77) when the packaging tools are missing.
set -eu
build=$1
for tool in cpack dpkg-deb rpmbuild; do
  command -v "$tool" >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -G "DEB;RPM" -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
deb=$(ls "$work"/*.deb)
rpm=$(ls "$work"/*.rpm)
dpkg-deb -f "$deb" Depends | grep -q 'gstreamer1.0-libav' || { echo "Depends lacks gstreamer1.0-libav"; exit 1; }
dpkg-deb -f "$deb" Recommends | grep -q 'fonts-crosextra-carlito' || { echo "Recommends lacks the slide fonts"; exit 1; }
root="$work/root"
dpkg -x "$deb" "$root"
for file in usr/bin/kelvara usr/share/applications/kelvara.desktop \
  usr/share/icons/hicolor/128x128/apps/kelvara.png usr/share/metainfo/com.dornwick.kelvara.metainfo.xml; do
  test -e "$root/$file" || { echo "the .deb lacks /$file"; exit 1; }
done
rpm -qpl "$rpm" | grep -qx /usr/bin/kelvara || { echo "the .rpm lacks /usr/bin/kelvara"; exit 1; }
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$root/usr/share/applications/kelvara.desktop"
fi
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/com.dornwick.kelvara.metainfo.xml"
fi
if command -v lintian >/dev/null 2>&1; then
  lintian --allow-root "$deb" >"$work/lintian.log" 2>&1 || true
  if grep -q '^E:' "$work/lintian.log"; then
    cat "$work/lintian.log"
    exit 1
  fi
fi
echo "packages checked"
