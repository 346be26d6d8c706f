#!/usr/bin/env bash
# Builds the windows preset (MinGW-w64 cross build: core libraries, their unit
# tests and the fuzz-seed replays) and runs those tests under Wine, as CTest's
# cross-compiling emulator. scripts/test.sh calls it; it also runs on its own
# once scripts/install_deps.sh has installed MinGW-w64 and Wine.
#
# Every run gets a fresh Wine prefix in a temporary folder, removed at the
# end, so no state of an earlier run (or of the user's own ~/.wine) can make a
# test pass or fail. One wineserver is kept running for the whole run: with
# it each test program starts in about 0.1 s instead of 4 s. Every wait is
# bounded.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

started=$SECONDS
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"
echo "== Windows build took $((SECONDS - started)) s"

prefix="$(mktemp -d "${TMPDIR:-/tmp}/sheetlark-wine.XXXXXX")"
export WINEPREFIX="$prefix"
# Without a UTF-8 locale Wine turns non-ASCII file names and arguments into
# garbage; Mono and Gecko are not needed and their installers would wait for
# a click.
export WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
finish() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  timeout 30 wineserver -w >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap finish EXIT

started=$SECONDS
# The server starts first and stays when its last program ends; wineboot then
# creates the prefix and starts Wine's own services, which keep running for
# the whole run. They must not hold this script's or a test's output open
# (CTest would wait for them to close it), so they get a file instead.
timeout 300 wineserver -p
if ! timeout 300 wine wineboot --init >"$prefix/wineboot.log" 2>&1 </dev/null; then
  cat "$prefix/wineboot.log" >&2
  exit 1
fi
echo "== Wine prefix ready after $((SECONDS - started)) s"

started=$SECONDS
# Each test has its own time-out (tests/CMakeLists.txt); this bounds the whole.
timeout 1800 ctest --preset windows -j"$(nproc)"
echo "== Windows tests under Wine took $((SECONDS - started)) s"
