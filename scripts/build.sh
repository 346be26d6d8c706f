#!/usr/bin/env bash
# Installs what is missing and builds the release preset (the program, the
# UI packed into it, tests and benchmarks).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install_deps.sh"
[ -f "$root/build-node-path.sh" ] && . "$root/build-node-path.sh"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
