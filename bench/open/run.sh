#!/usr/bin/env bash
# Prints the open figures for a 40 MB log, a 1 MB text and a 5-line text
# (under Xvfb when there is no display), beside less in a pty; with the
# argument "viewers", source files, PDFs, a 24-megapixel picture and a
# 4,000² Photoshop document instead;
# "select", Ctrl+A on a 1 MB source; "long", files of very long lines (CASES
# = a pattern of their labels picks some).
# Uses build/kelvara, or $KELVARA_BIN. Never fails.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
[ -d "$root/tests/e2e/node_modules" ] || (cd "$root/tests/e2e" && npm ci --no-audit --no-fund >/dev/null)
export KELVARA_BIN="${KELVARA_BIN:-$root/build/kelvara}"
cd "$root"
if [ -n "${DISPLAY:-}" ]; then
  node bench/open/bench.mjs "$@"
else
  dbus-run-session -- xvfb-run -a -s '-screen 0 1400x900x24' node bench/open/bench.mjs "$@" 2>/dev/null
fi
exit 0
