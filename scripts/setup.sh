#!/usr/bin/env bash
# Installs the Debian packages the build needs (only the missing ones) and builds the project.
# Usage: scripts/setup.sh [extra packages...]
set -euo pipefail
cd "$(dirname "$0")/.."

PKGS=(qt6-base-dev cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev
      fonts-dejavu-core fonts-liberation2 "$@")
missing=()
for p in "${PKGS[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# PX_CMAKE_ARGS: options of a first configure (default a Release build); PX_JOBS: parallel jobs;
# PX_TARGETS: the targets to build (default all).
BUILD_DIR=${PX_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  # shellcheck disable=SC2086
  cmake -S . -B "$BUILD_DIR" -G Ninja ${PX_CMAKE_ARGS:--DCMAKE_BUILD_TYPE=Release}
fi
# shellcheck disable=SC2086
cmake --build "$BUILD_DIR" --parallel "${PX_JOBS:-$(nproc)}" ${PX_TARGETS:+--target $PX_TARGETS}
