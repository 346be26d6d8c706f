#!/usr/bin/env bash
# Builds everything and runs every test: core unit tests and the encoding
# conformance test (CTest), the UI's type check and unit tests (Vitest), and
# the end-to-end tests that drive the real program under Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
[ -f "$root/build-node-path.sh" ] && . "$root/build-node-path.sh"
cd "$root"

echo "== core tests"
ctest --preset release -j"$(nproc)"

echo "== UI type check and unit tests"
npm run --silent typecheck
npm test --silent

echo "== end-to-end tests"
SHEETLARK_BINARY="$root/build/release/sheetlark" node --test --test-concurrency=1 tests/e2e/
