#!/usr/bin/env bash
# Usage: bench/open/run.sh [viewers|code|markdown|select|long|sheets|screen|running|timeline|switch]   (RUNS=n for medians of n runs)
# No argument: the open figures for a 40 MB log, a 1 MB text and a 5-line
# text, beside less in a pty. "viewers": source files, PDFs, a 2-hour video, a 24-megapixel
# picture and a 4,000² Photoshop document instead. "code": only the source files of "viewers" (a
# 1 MB Python file, a 1 MB C++ header, a 10 MB Python file): plain text shown, colours applied,
# CPU quiet (the file's whole work done) and PSS then. "markdown": a 300 KB Markdown
# document dropped and given at launch: first screen, whole, idle, frame gaps. "sheets": a 1 M-row CSV, a
# 100 MB SQLite database, a 1 M-row Parquet file and a 15 MB xlsx. "select": Ctrl+A on a 1 MB
# source. "long": files of very long lines (CASES = a pattern of their labels
# picks some). "switch": a source shown again after another, to its place.
# "screen": spawn to the state on screen, read from the
# framebuffer, beside a bare WebKitGTK window, evince, eog, gnome-text-editor, foliate,
# sqlitebrowser and gnumeric (installed from Debian when missing and run as root); for the 1 MB C++
# header also the first screen of text, the coloured screen and CPU quiet beside the editor.
# "running": a drop in a window already open to the state on screen, for a PDF, a picture,
# office files, a database, an EPUB, a slide deck and texts, beside the bare window's launch.
# "timeline": the shell's trace of those cases at launch and dropped in a running window.
# CASES, a pattern of case labels, picks some cases in "code", "long", "sheets" and "screen".
# Runs under Xvfb when there is no display. Uses build/kelvara, or
# $KELVARA_BIN. Never fails.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
[ -d "$root/tests/e2e/node_modules" ] || (cd "$root/tests/e2e" && npm ci --no-audit --no-fund >/dev/null)
export KELVARA_BIN="${KELVARA_BIN:-$root/build/kelvara}"
if [ "${1:-}" = screen ] || [ "${1:-}" = running ]; then
  tools="$root/build/bench"
  mkdir -p "$tools"
  cc -O2 -o "$tools/screen" "$root/bench/open/screen.c" $(pkg-config --cflags --libs x11 xext) ||
    echo "screen watcher: could not build"
  cc -O2 -o "$tools/bare" "$root/bench/startup/bare.c" $(pkg-config --cflags --libs webkit2gtk-4.1) ||
    echo "bare window: could not build"
  missing=()
  for p in evince eog gnome-text-editor foliate sqlitebrowser gnumeric; do command -v "$p" >/dev/null || missing+=("$p"); done
  if [ ${#missing[@]} -gt 0 ] && [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null 2>&1 ||
      { apt-get update >/dev/null 2>&1 &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null 2>&1; } ||
      echo "could not install ${missing[*]}: their figures are left out"
  fi
fi
cd "$root"
if [ -n "${DISPLAY:-}" ]; then
  node bench/open/bench.mjs "$@"
else
  dbus-run-session -- xvfb-run -a -s '-screen 0 1400x900x24' node bench/open/bench.mjs "$@" 2>/dev/null
fi
exit 0
