#!/usr/bin/env bash
# Builds the self-contained bundle from a built program:
#   make_bundle.sh PROGRAM SOURCE_ROOT OUT_DIR NOTICES
# writes OUT_DIR/Kelvara.AppDir (the relocatable folder) and, with
# mksquashfs, OUT_DIR/Kelvara.squashfs (the folder packed in one file).
#
# WebKitGTK's helper processes live at paths fixed when it was built, so
# WebKitGTK 4.1 and everything it links come from the system. So do the C and
# C++ runtimes, and the TLS stacks every desktop has (OpenSSL's libssl and
# libcrypto, GnuTLS, p11-kit) with what they link: a private copy would
# shadow the system's in the main process, with its own trust store and
# configuration. The libraries the program needs beyond those (libcurl and
# what it links) are copied into usr/lib; each carries a run path to its own
# folder, since a run path is not inherited by the libraries a file loads.
# LD_LIBRARY_PATH is not set: it would leak into WebKit's helpers and into
# the programs the viewer starts.
set -euo pipefail
program=$1
root=$2
out=$3
notices=$4
dir="$out/Kelvara.AppDir"

rm -rf "$dir"
mkdir -p "$dir/usr/bin" "$dir/usr/lib" "$dir/usr/share/doc/kelvara"
strip --strip-all -o "$dir/usr/bin/kelvara" "$program"
chmod 0755 "$dir/usr/bin/kelvara"
install -m 0755 "$root/linux/bundle/AppRun" "$dir/AppRun"
install -m 0644 "$root/linux/kelvara.desktop" "$dir/kelvara.desktop"
install -m 0644 "$root/icons/128x128@2x.png" "$dir/kelvara.png"
ln -sf kelvara.png "$dir/.DirIcon"
# The theme icons a desktop's bundle integration copies beside the entry.
for icon in 32x32:32x32.png 128x128:128x128.png 256x256:128x128@2x.png; do
  mkdir -p "$dir/usr/share/icons/hicolor/${icon%%:*}/apps"
  install -m 0644 "$root/icons/${icon#*:}" "$dir/usr/share/icons/hicolor/${icon%%:*}/apps/kelvara.png"
done
install -m 0644 "$notices" "$dir/usr/share/doc/kelvara/THIRD-PARTY-NOTICES"

# Resolved paths of the shared libraries a file loads, one a line.
libraries() {
  ldd "$1" | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }' | sort -u
}
needed=$(libraries "$program")
webkit=$(grep -m1 '/libwebkit2gtk-4\.1\.so' <<<"$needed" || true)
if [ -z "$webkit" ]; then
  echo "make_bundle: $program does not link WebKitGTK 4.1" >&2
  exit 1
fi
system=$(mktemp)
trap 'rm -f "$system"' EXIT
{
  echo "$webkit"
  libraries "$webkit"
  while read -r lib; do
    case "$(basename "$lib")" in
      libssl.so* | libcrypto.so* | libgnutls.so* | libp11-kit.so*)
        echo "$lib"
        libraries "$lib"
        ;;
    esac
  done <<<"$needed"
} | sort -u >"$system"
while read -r lib; do
  case "$(basename "$lib")" in
    ld-linux* | libc.so* | libm.so* | libpthread.so* | libdl.so* | librt.so* | libstdc++.so* | libgcc_s.so*) continue ;;
  esac
  grep -qxF "$lib" "$system" && continue
  name=$(basename "$lib")
  install -m 0644 "$(readlink -f "$lib")" "$dir/usr/lib/$name"
  strip --strip-unneeded "$dir/usr/lib/$name"
  patchelf --set-rpath '$ORIGIN' "$dir/usr/lib/$name"
  # The library's own copyright file, where the system keeps one.
  if command -v dpkg-query >/dev/null; then
    pkg=
    for path in "$lib" "/usr$lib" "${lib#/usr}"; do
      [ -n "$pkg" ] || pkg=$(dpkg-query -S "$path" 2>/dev/null | head -n1 | cut -d: -f1 || true)
    done
    if [ -n "$pkg" ] && [ -f "/usr/share/doc/$pkg/copyright" ]; then
      mkdir -p "$dir/usr/share/doc/$pkg"
      install -m 0644 "/usr/share/doc/$pkg/copyright" "$dir/usr/share/doc/$pkg/copyright"
    fi
  fi
done <<<"$needed"

patchelf --set-rpath '$ORIGIN/../lib' "$dir/usr/bin/kelvara"

if command -v mksquashfs >/dev/null; then
  rm -f "$out/Kelvara.squashfs"
  mksquashfs "$dir" "$out/Kelvara.squashfs" -root-owned -noappend -comp zstd -no-progress -quiet
fi
