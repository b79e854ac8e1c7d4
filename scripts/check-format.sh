#!/usr/bin/env bash
# Checks that every C++ file of the repository is formatted as .clang-format says, with Debian 12's
# clang-format (installed when missing). Names each file that is not and exits 1; `clang-format -i FILE`
# formats it (README.md, "Formatting").
#   scripts/check-format.sh      (./test.sh runs it)
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "Installing: clang-format"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang-format
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build -prune -o -name '*.cpp' -print -o -name '*.h' -print)
bad=$(printf '%s\0' "${files[@]}" | xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run 2>&1 |
      sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  echo "Not formatted as .clang-format says (clang-format -i FILE, or git clang-format for your changes):" >&2
  echo "$bad" >&2
  exit 1
fi
echo "format: ${#files[@]} C++ files as .clang-format says"
