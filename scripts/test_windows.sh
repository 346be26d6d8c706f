#!/usr/bin/env bash
# Builds the windows preset (MinGW-w64 cross build: the program, the core
# libraries, their unit tests and the fuzz-seed replays) and its packages (zip
# and installer), then, under Wine:
#   - the unit tests, as CTest's cross-compiling emulator;
#   - the Windows program in the browser mode, driven by the end-to-end flows
#     from Debian's Chromium (tests/e2e/wine/), and its window mode's message
#     when no WebView2 runtime is installed (none can be, here);
#   - the installer and the uninstaller, silently: files, Start menu entry and
#     the association's registry keys there, then all gone.
# scripts/test.sh calls it; it also runs on its own once
# scripts/install_deps.sh has installed MinGW-w64, Wine and NSIS.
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
cmake --build --preset windows --target windows_package
echo "== Windows build took $((SECONDS - started)) s"
[ -f "$root/build-node-path.sh" ] && . "$root/build-node-path.sh"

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

started=$SECONDS
SHEETLARK_WINDOWS_EXE="$root/build/windows/sheetlark.exe" SHEETLARK_BINARY="$root/tests/e2e/wine/sheetlark.sh" \
  timeout 1200 node --test --test-concurrency=1 tests/e2e/wine/windows_flows.mjs
echo "== Windows program under Wine (browser-mode flows, missing runtime) took $((SECONDS - started)) s"

# The installer, silently, for the prefix's user; then the uninstaller.
started=$SECONDS
installer=("$root"/build/windows/package/sheetlark-*-windows-x64-setup.exe)
unix_of() { winepath -u "$(wine cmd /c "echo $1" </dev/null 2>/dev/null | tr -d '\r')"; }
local_appdata="$(unix_of '%LOCALAPPDATA%')"
start_menu="$(unix_of '%APPDATA%')/Microsoft/Windows/Start Menu/Programs"
install_dir="$local_appdata/Programs/Sheetlark"
keys=('HKCU\Software\Classes\Sheetlark.csv\shell\open\command'
      'HKCU\Software\Classes\Applications\sheetlark.exe\shell\open\command'
      'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sheetlark')
has_key() { wine reg query "$1" </dev/null >/dev/null 2>&1; }
has_progid() { wine reg query 'HKCU\Software\Classes\.csv\OpenWithProgids' /v Sheetlark.csv </dev/null >/dev/null 2>&1; }
fail() { echo "installer test: $*" >&2; exit 1; }

timeout 120 wine "${installer[0]}" /S </dev/null || fail "the installer failed"
for f in sheetlark.exe WebView2Loader.dll uninstall.exe; do
  [ -f "$install_dir/$f" ] || fail "$install_dir/$f was not installed"
done
[ -f "$start_menu/Sheetlark.lnk" ] || fail "no Start menu entry in $start_menu"
for key in "${keys[@]}"; do has_key "$key" || fail "registry key $key missing after installing"; done
has_progid || fail ".csv does not list Sheetlark.csv among its programs"
timeout 60 wine "$install_dir/sheetlark.exe" --version </dev/null | grep -q '^Sheetlark ' || fail "the installed program does not start"

# The uninstaller copies itself to the temporary folder and runs from there,
# so its first process ends at once; the folder's removal marks its end.
timeout 120 wine "$install_dir/uninstall.exe" /S </dev/null || fail "the uninstaller failed"
for _ in $(seq 120); do [ -e "$install_dir" ] || break; sleep 0.5; done
[ ! -e "$install_dir" ] || fail "$install_dir is left after uninstalling: $(ls -A "$install_dir")"
[ ! -e "$start_menu/Sheetlark.lnk" ] || fail "the Start menu entry is left after uninstalling"
for key in "${keys[@]}"; do ! has_key "$key" || fail "registry key $key is left after uninstalling"; done
! has_progid || fail ".csv still lists Sheetlark.csv after uninstalling"
[ ! -e "$local_appdata/Sheetlark" ] || fail "$local_appdata/Sheetlark is left after uninstalling"
echo "== installer and uninstaller under Wine took $((SECONDS - started)) s"
