#!/usr/bin/env bash
# Builds the self-contained bundle from a built program:
#   make_bundle.sh PROGRAM SOURCE_ROOT OUT_DIR
# writes OUT_DIR/Kelvara.AppDir (the relocatable folder) and, with
# mksquashfs, OUT_DIR/Kelvara.squashfs (the folder packed in one file).
#
# WebKitGTK's helper processes live at paths fixed when it was built, so
# WebKitGTK 4.1 and everything it links come from the system; the libraries
# the program needs beyond those are copied into usr/lib and found through
# the program's run path.
set -euo pipefail
program=$1
root=$2
out=$3
dir="$out/Kelvara.AppDir"

rm -rf "$dir"
mkdir -p "$dir/usr/bin" "$dir/usr/lib"
install -m 0755 "$program" "$dir/usr/bin/kelvara"
install -m 0755 "$root/linux/bundle/AppRun" "$dir/AppRun"
install -m 0644 "$root/linux/kelvara.desktop" "$dir/kelvara.desktop"
install -m 0644 "$root/icons/128x128@2x.png" "$dir/kelvara.png"
ln -sf kelvara.png "$dir/.DirIcon"

# Resolved paths of the shared libraries a file loads, one a line.
libraries() {
  ldd "$1" | awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }' | sort -u
}
webkit=$(libraries "$program" | grep -m1 '/libwebkit2gtk-4\.1\.so' || true)
if [ -z "$webkit" ]; then
  echo "make_bundle: $program does not link WebKitGTK 4.1" >&2
  exit 1
fi
system=$(mktemp)
trap 'rm -f "$system"' EXIT
{ libraries "$webkit"; echo "$webkit"; } | sort -u >"$system"
while read -r lib; do
  case "$(basename "$lib")" in
    ld-linux*|libc.so*|libm.so*|libpthread.so*|libdl.so*|librt.so*|libstdc++.so*|libgcc_s.so*) continue ;;
  esac
  grep -qxF "$lib" "$system" && continue
  install -m 0644 "$(readlink -f "$lib")" "$dir/usr/lib/$(basename "$lib")"
done < <(libraries "$program")

patchelf --set-rpath '$ORIGIN/../lib' "$dir/usr/bin/kelvara"

if command -v mksquashfs >/dev/null; then
  rm -f "$out/Kelvara.squashfs"
  mksquashfs "$dir" "$out/Kelvara.squashfs" -root-owned -noappend -comp zstd -no-progress -quiet
fi
