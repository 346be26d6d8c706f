#!/usr/bin/env bash
# Builds the release preset and writes the Debian package into its build
# folder: build/release/sheetlark_<version>_<architecture>.deb, <version> being
# the CMake project's. Install it with
# `sudo apt install ./build/release/sheetlark_*_amd64.deb`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
cd "$root/build/release"
cpack --config CPackConfig.cmake
