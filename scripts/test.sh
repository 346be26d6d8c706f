#!/usr/bin/env bash
# Builds everything and runs every test: core unit tests and the encoding
# conformance test (CTest), the UI's type check and unit tests (Vitest), the
# end-to-end tests that drive the real program under Xvfb, and the Debian
# package's test, which installs the package on this machine (through sudo
# when not root), starts it from its menu entry and purges it again.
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

echo "== Debian package: build, install, start from the menu entry, purge"
started=$SECONDS
status=0
node --test tests/package/ || status=$?
echo "== Debian package test took $((SECONDS - started)) s"
exit $status
