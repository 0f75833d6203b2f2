#!/usr/bin/env bash
# Usage: bench/startup/run.sh   (RUNS=n starts each, default 10)
# Builds the bare window and prints the start-up figures and the timeline of
# one traced start (under Xvfb when there is no display). Uses build/kelvara,
# or $KELVARA_BIN. Never fails.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$root/build/bench"
mkdir -p "$out"
bare="$out/bare"
if ! cc -O2 -o "$bare" "$root/bench/startup/bare.c" $(pkg-config --cflags --libs webkit2gtk-4.1); then
  echo "bare window: could not build; figures for kelvara only"
  bare=""
fi
[ -d "$root/tests/e2e/node_modules" ] || (cd "$root/tests/e2e" && npm ci --no-audit --no-fund >/dev/null)
export KELVARA_BIN="${KELVARA_BIN:-$root/build/kelvara}"
cd "$root"
if [ -n "${DISPLAY:-}" ]; then
  node bench/startup/bench.mjs "$bare"
else
  dbus-run-session -- xvfb-run -a -s '-screen 0 1400x900x24' node bench/startup/bench.mjs "$bare"
fi
exit 0
