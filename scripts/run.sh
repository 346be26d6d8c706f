#!/usr/bin/env bash
# Builds Sheetlark (release) and starts it; arguments are CSV files to open.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
exec "$root/build/release/sheetlark" "$@"
