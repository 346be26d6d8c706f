#!/usr/bin/env bash
# Builds everything and runs every test: core unit tests, fuzz-target seed
# replays and the encoding conformance test (CTest), once in the release build
# and once more in the sanitize build (address and undefined-behaviour
# sanitizers, core libraries only) and once more cross-compiled for Windows
# and run under Wine, with the Windows program's browser flows and its
# installer (scripts/test_windows.sh), the UI's type check and unit
# tests (Vitest), the end-to-end tests that drive the real program under Xvfb
# (and the browser mode's own tests, in Chromium), the main flows once more in
# the browser mode (`sheetlark --serve` in Chromium), and the Debian package's
# test, which installs the package on this machine (through sudo when not
# root), starts it from its menu entry and purges it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
[ -f "$root/build-node-path.sh" ] && . "$root/build-node-path.sh"
cd "$root"

echo "== core tests"
ctest --preset release -j"$(nproc)"

echo "== core tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$(nproc)"
ctest --preset sanitize -j"$(nproc)"

echo "== the Windows build (MinGW-w64) under Wine: core tests, the program in the browser flows, the installer"
"$root/scripts/test_windows.sh"

echo "== UI type check and unit tests"
npm run --silent typecheck
npm test --silent

echo "== end-to-end tests"
SHEETLARK_BINARY="$root/build/release/sheetlark" node --test --test-concurrency=1 tests/e2e/

echo "== end-to-end flows in a browser: sheetlark --serve in Chromium"
started=$SECONDS
SHEETLARK_E2E_MODE=browser SHEETLARK_BINARY="$root/build/release/sheetlark" \
  node --test --test-concurrency=1 tests/e2e/user_flows.test.mjs
echo "== the browser flows took $((SECONDS - started)) s"

echo "== Debian package: build, install, start from the menu entry, purge"
started=$SECONDS
status=0
node --test tests/package/ || status=$?
echo "== Debian package test took $((SECONDS - started)) s"
exit $status
