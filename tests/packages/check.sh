#!/bin/sh
# Builds the .deb, the .rpm and the bundle folder into a throw-away folder and
# checks what they carry: the desktop entry and its types, the AppStream file,
# the third-party notices, the RPM's header and Requires, the bundle's run
# paths and lintian's findings.
#   check.sh BUILD_DIR SOURCE_DIR
# Skipped (77) when the packaging tools are missing.
set -eu
build=$1
source=$2
for tool in cpack dpkg-deb rpmbuild rpm patchelf node; do
  command -v "$tool" >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "$*"
  exit 1
}
cpack --config "$build/CPackConfig.cmake" -G "DEB;RPM" -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
deb=$(ls "$work"/*.deb)
rpm=$(ls "$work"/*.rpm)
dpkg-deb -f "$deb" Depends | grep -q 'gstreamer1.0-libav' || fail "Depends lacks gstreamer1.0-libav"
for font in fonts-liberation2 fonts-crosextra-carlito fonts-crosextra-caladea; do
  dpkg-deb -f "$deb" Recommends | grep -q "$font" || fail "Recommends lacks $font"
done
root="$work/root"
dpkg -x "$deb" "$root"
notices=usr/share/doc/kelvara/THIRD-PARTY-NOTICES
for file in usr/bin/kelvara usr/share/applications/kelvara.desktop usr/share/man/man1/kelvara.1.gz \
  usr/share/icons/hicolor/128x128/apps/kelvara.png usr/share/metainfo/com.dornwick.kelvara.metainfo.xml \
  usr/share/doc/kelvara/copyright $notices; do
  test -e "$root/$file" || fail "the .deb lacks /$file"
done
rpm -qpl "$rpm" >"$work/rpm-files"
for file in /usr/bin/kelvara /$notices; do
  grep -qxF "$file" "$work/rpm-files" || fail "the .rpm lacks $file"
done

# The RPM: its own description, the weak dependencies, installed where the
# desktop entry expects it, no folder of the icon theme, and Requires that a
# Fedora release can meet: every soname one that Fedora provides as well.
rpm -qp --qf '%{DESCRIPTION}' "$rpm" | grep -q '^Kelvara opens' || fail "the .rpm's description is not the package's"
rpm -qp --suggests "$rpm" >"$work/rpm-suggests"
for name in gstreamer1-plugins-bad-free liberation-sans-fonts google-carlito-fonts google-crosextra-caladea-fonts; do
  grep -qx "$name" "$work/rpm-suggests" || fail "the .rpm's Suggests lack $name"
done
if rpm -qip "$rpm" | grep -E '^Relocations *:' | grep -q '/'; then fail "the .rpm is relocatable"; fi
if grep -Eq '^/usr/share/icons/hicolor(/[^/]+(/apps)?)?$' "$work/rpm-files"; then
  fail "the .rpm owns a folder of the hicolor theme"
fi
rpm -qp --requires "$rpm" >"$work/rpm-requires"
grep -qx 'hicolor-icon-theme' "$work/rpm-requires" || fail "the .rpm does not require hicolor-icon-theme"
shared="ld-linux-x86-64.so.2 libc.so.6 libm.so.6 libstdc++.so.6 libgcc_s.so.1 libz.so.1
  libglib-2.0.so.0 libgobject-2.0.so.0 libgio-2.0.so.0 libgmodule-2.0.so.0 libgtk-3.so.0 libgdk-3.so.0
  libgdk_pixbuf-2.0.so.0 libcairo.so.2 libcairo-gobject.so.2 libpango-1.0.so.0 libpangocairo-1.0.so.0
  libharfbuzz.so.0 libatk-1.0.so.0 libwebkit2gtk-4.1.so.0 libjavascriptcoregtk-4.1.so.0 libsoup-3.0.so.0
  libcurl.so.4 libbrotlidec.so.1 libbrotlienc.so.1 libbrotlicommon.so.1"
sed -n 's/^\(lib[^(]*\.so\.[0-9][0-9.]*\|ld-linux[^(]*\)\((.*)\)\{0,1\}$/\1/p' "$work/rpm-requires" | sort -u >"$work/sonames"
test -s "$work/sonames" || fail "the .rpm requires no library"
# Symbol versions other than the C and C++ runtimes' are a distribution's own.
if grep -E '^lib[^(]*\.so\.[0-9.]*\([^)]' "$work/rpm-requires" | grep -Ev '\((GLIBC|GLIBCXX|CXXABI|GCC)_'; then
  fail "the .rpm requires the symbol versions above, which Fedora's libraries may not have"
fi
while read -r soname; do
  echo "$shared" | tr ' ' '\n' | grep -qxF "$soname" ||
    fail "the .rpm requires $soname, which is not known to be provided by Fedora under that name"
done <"$work/sonames"

# The desktop entry: every type one that shared-mime-info knows by that
# name, not an alias of another.
entry="$root/usr/share/applications/kelvara.desktop"
if [ -f /usr/share/mime/types ]; then
  types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n' | sed '/^$/d')
  test -n "$types" || fail "the desktop entry claims no type"
  for type in $types; do
    grep -qxF "$type" /usr/share/mime/types || fail "MimeType $type is not a shared-mime-info type"
    if awk '{ print $1 }' /usr/share/mime/aliases | grep -qixF "$type"; then
      fail "MimeType $type is an alias, not the canonical name"
    fi
  done
fi

# The notices name every package of the page's production tree, at the
# version the lock file installs.
node - "$source/page/package-lock.json" "$root/$notices" <<'EOF'
const fs = require("fs");
const [lockPath, noticesPath] = process.argv.slice(2);
const text = fs.readFileSync(noticesPath, "utf8");
const named = new Set([...text.matchAll(/^ - (\S+)$/gm)].map((m) => m[1]));
const missing = [];
for (const [key, entry] of Object.entries(JSON.parse(fs.readFileSync(lockPath, "utf8")).packages)) {
  if (!key || entry.dev || entry.link) continue;
  if (entry.optional && !fs.existsSync(`${lockPath}/../${key}`)) continue;
  const name = entry.name ?? key.replace(/^.*node_modules\//, "");
  if (!named.has(`${name}@${entry.version}`)) missing.push(`${name}@${entry.version}`);
}
if (missing.length > 0) {
  console.log(`THIRD-PARTY-NOTICES lacks ${missing.length} packages: ${missing.slice(0, 10).join(", ")}`);
  process.exit(1);
}
for (const part of ["nlohmann/json", "libsodium", "Liberation Sans"]) {
  if (!text.includes(part)) {
    console.log(`THIRD-PARTY-NOTICES lacks ${part}`);
    process.exit(1);
  }
}
EOF

# The bundle: the notices and icons inside, and every library the program or
# a bundled library needs is taken from the bundle when the bundle has it.
bash "$source/linux/bundle/make_bundle.sh" "$build/kelvara" "$source" "$work/bundle" "$root/$notices" \
  >"$work/bundle.log" 2>&1 || {
  cat "$work/bundle.log"
  exit 1
}
appdir="$work/bundle/Kelvara.AppDir"
for file in $notices usr/share/icons/hicolor/256x256/apps/kelvara.png kelvara.desktop AppRun; do
  test -e "$appdir/$file" || fail "the bundle lacks $file"
done
readelf -S "$appdir/usr/bin/kelvara" | grep -q '\.debug_info' && fail "the bundled program is not stripped"
for lib in libssl.so libcrypto.so libgnutls.so libp11-kit.so libc.so; do
  ls "$appdir/usr/lib" | grep -q "^$lib" && fail "the bundle carries $lib, which the system must provide"
done
for file in "$appdir/usr/bin/kelvara" "$appdir"/usr/lib/*; do
  [ -f "$file" ] || continue
  ldd "$file" | awk '$2 == "=>" { print $1, $3 }' | while read -r name path; do
    if [ -e "$appdir/usr/lib/$name" ] && [ "$(readlink -f "$path")" != "$(readlink -f "$appdir/usr/lib/$name")" ]; then
      fail "$(basename "$file") takes $name from $path, not from the bundle"
    fi
  done
done

if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$entry"
fi
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/com.dornwick.kelvara.metainfo.xml"
fi
if command -v lintian >/dev/null 2>&1; then
  lintian --allow-root "$deb" >"$work/lintian.log" 2>&1 || true
  if grep -Eq '^E:|hardening-no-|no-manual-page|copyright-' "$work/lintian.log"; then
    cat "$work/lintian.log"
    exit 1
  fi
fi
echo "packages checked"
