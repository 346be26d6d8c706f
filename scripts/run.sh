#!/usr/bin/env bash
# Builds Sheetlark (release) and starts it; arguments are CSV files to open.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install_deps.sh"
[ -f "$root/build-node-path.sh" ] && . "$root/build-node-path.sh"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
exec "$root/build/release/sheetlark" "$@"
