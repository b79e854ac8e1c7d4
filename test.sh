#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (headless). Exits non-zero on any failure.
#   ./test.sh              the Release build in build/ (PX_BUILD_DIR)
#   ./test.sh --sanitize   a separate build in build-sanitize/ with AddressSanitizer and
#                          UndefinedBehaviorSanitizer; the whole suite, halting on the first report
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = --sanitize ]; then
  export PX_BUILD_DIR=${PX_SANITIZE_BUILD_DIR:-build-sanitize}
  export PX_CMAKE_ARGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPX_SANITIZE=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"
  export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:allocator_may_return_null=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
fi
# The layers first: a plain-data file that includes a window header is named here, before the build
# fails on it.
scripts/check-layers.sh
# Every C++ file formatted as .clang-format says (installs Debian's clang-format when missing).
scripts/check-format.sh
# The benchmarks are left out here (build them with `cmake --build build --target benchmarks`).
PX_TARGETS=${PX_TARGETS:-px_tests} scripts/setup.sh
BUILD_DIR=${PX_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "${PX_JOBS:-$(nproc)}"
