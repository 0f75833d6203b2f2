#!/usr/bin/env bash
# Usage: bench/hostile/run.sh   (CASES, a pattern of case labels, picks some)
# Runs every bench/hostile/*.mjs: hostile and very large documents, the time
# the page is held and the web process's peak memory for each. Runs under Xvfb
# when there is no display. Uses build/kelvara, or $KELVARA_BIN. Never fails.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
[ -d "$root/tests/e2e/node_modules" ] || (cd "$root/tests/e2e" && npm ci --no-audit --no-fund >/dev/null)
export KELVARA_BIN="${KELVARA_BIN:-$root/build/kelvara}"
cd "$root"
for script in bench/hostile/*.mjs; do
  echo "== $(basename "$script" .mjs)"
  if [ -n "${DISPLAY:-}" ]; then
    node "$script"
  else
    dbus-run-session -- xvfb-run -a -s '-screen 0 1400x900x24' node "$script" 2>/dev/null
  fi
done
exit 0
