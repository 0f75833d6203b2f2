# Shared by .ci/start and .ci/run: installs the package list and checks Node.
set -euo pipefail

KELVARA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  local packages
  packages=$(grep -v '^\s*#' "$KELVARA_ROOT/.ci/packages.txt" | tr -s ' \n' ' ')
  echo "== installing Debian packages"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  # shellcheck disable=SC2086
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $packages
}

check_node() {
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    echo "Node.js 20 (with npm) is needed; Debian 12's own nodejs is too old." >&2
    exit 1
  fi
  local major
  major=$(node -p 'process.versions.node.split(".")[0]')
  if [ "$major" -lt 20 ]; then
    echo "Node.js $(node --version) is too old: the page tooling needs Node.js 20." >&2
    exit 1
  fi
}
