#!/usr/bin/env bash
# Checks that the C and C++ sources are laid out as .clang-format says, and
# lists the files that are not; with --fix, formats those files instead.
#
#   scripts/check_format.sh          check (exit 1 and the list when any differs)
#   scripts/check_format.sh --fix    rewrite the files that differ
#
# Layouts differ between clang-format releases: this is clang-format 14,
# Debian 12's (the clang-format package). The JIS index tables are left out:
# scripts/generate_jis_indexes.mjs writes them, and their layout is its own.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=false
case "${1:-}" in
  "") ;;
  --fix) fix=true ;;
  *) echo "usage: $0 [--fix]" >&2; exit 2 ;;
esac

formatter="$(command -v clang-format-14 || command -v clang-format || true)"
if [ -z "$formatter" ]; then
  echo "clang-format is missing (Debian: apt install clang-format)" >&2
  exit 1
fi

generated=(src/text/jis_index_tables.cpp)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.c' '*.cpp' '*.h' | grep -v -x -F -f <(printf '%s\n' "${generated[@]}"))
else
  mapfile -t files < <(find src tests bench scripts -name '*.c' -o -name '*.cpp' -o -name '*.h' | sort |
    grep -v -x -F -f <(printf '%s\n' "${generated[@]}"))
fi

differing=()
for file in "${files[@]}"; do
  "$formatter" --dry-run --Werror "$file" 2>/dev/null || differing+=("$file")
done

if [ ${#differing[@]} -eq 0 ]; then
  echo "${#files[@]} files laid out as .clang-format says"
  exit 0
fi
if $fix; then
  "$formatter" -i "${differing[@]}"
  printf 'formatted %s\n' "${differing[@]}"
  exit 0
fi
printf '%s\n' "${differing[@]}"
echo "${#differing[@]} of ${#files[@]} files differ from .clang-format; scripts/check_format.sh --fix formats them" >&2
exit 1
