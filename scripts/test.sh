#!/usr/bin/env bash
# Builds everything, checks the C and C++ layout (scripts/check_format.sh) and
# runs every test: core unit tests, fuzz-target seed
# replays and the encoding conformance test (CTest), once in the release build
# and once more in the sanitize build (address and undefined-behaviour
# sanitizers, core libraries only) and once more cross-compiled for Windows
# and run under Wine, with the Windows program's browser flows and its
# installer (scripts/test_windows.sh), the UI's type check, ESLint (over the
# UI, the tests and the scripts) and unit tests (Vitest), the end-to-end tests
# that drive the real program under Xvfb
# (and the browser mode's own tests, in Chromium), the main flows once more in
# the browser mode (`sheetlark --serve` in Chromium), and the Debian package's
# test, which installs the package on this machine (through sudo when not
# root), starts it from its menu entry and purges it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# Tests leave no file in the checkout. In a git checkout, what `git status
# --porcelain` shows at the end and did not show before the run fails it (a
# clean clone, as CI runs, must end clean; edits made before the run are left
# out of the comparison). Outside a git checkout there is nothing to compare.
in_git=false
git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1 && in_git=true
checkout_status() { git -C "$root" status --porcelain --untracked-files=all; }
$in_git && status_before="$(checkout_status)"

"$root/scripts/build.sh"
[ -f "$root/build-node-path.sh" ] && . "$root/build-node-path.sh"
cd "$root"

echo "== layout of the C and C++ sources"
scripts/check_format.sh

echo "== core tests"
ctest --preset release -j"$(nproc)"

echo "== core tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$(nproc)"
ctest --preset sanitize -j"$(nproc)"

echo "== the Windows build (MinGW-w64) under Wine: core tests, the program in the browser flows, the installer"
"$root/scripts/test_windows.sh"

echo "== UI type check, lint and unit tests"
npm run --silent typecheck
npm run --silent lint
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

if $in_git; then
  left="$(comm -13 <(echo "$status_before" | sort) <(checkout_status | sort))"
  if [ -n "$left" ]; then
    echo "== the tests left these files in the checkout (git status --porcelain):" >&2
    echo "$left" >&2
    status=1
  fi
fi
exit $status
