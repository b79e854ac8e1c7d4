#!/usr/bin/env bash
# Fuzzes one file reader with libFuzzer (clang, AddressSanitizer, UndefinedBehaviorSanitizer).
#   ./fuzz.sh TARGET SECONDS [libFuzzer options...]   e.g. ./fuzz.sh pxi 60
#   ./fuzz.sh list                                     the targets
# Builds build-fuzz/ (PX_FUZZ_BUILD_DIR) on first use, seeds build-fuzz/corpus/TARGET/ from the
# project's generators and hand-made cases (fuzz/seeds.sh), and keeps the corpus between runs.
# A finding (crash, leak, timeout, out of memory) is written to build-fuzz/findings/TARGET/ and
# makes the script exit non-zero; replay it with: build-fuzz/fuzz/fuzz_TARGET FILE
set -euo pipefail
cd "$(dirname "$0")"
TARGETS=(pxv_green pxv_red pxv_mask pxi track_file layout settings bmp import_raw import_bmp text_tracks)
if [ "${1:-}" = list ] || [ $# -lt 2 ]; then
  printf '%s\n' "${TARGETS[@]}"
  [ "${1:-}" = list ] && exit 0
  echo "usage: ./fuzz.sh TARGET SECONDS [libFuzzer options...]" >&2
  exit 2
fi
TARGET=$1 SECONDS_=$2
shift 2
[[ " ${TARGETS[*]} " == *" $TARGET "* ]] || { echo "fuzz.sh: unknown target $TARGET" >&2; exit 2; }

BUILD=${PX_FUZZ_BUILD_DIR:-build-fuzz}
PX_BUILD_DIR=$BUILD PX_TARGETS="fuzz_$TARGET pxvsynth glidexsynth" \
  PX_CMAKE_ARGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DPX_FUZZ=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON" \
  PX_JOBS=${PX_JOBS:-3} scripts/setup.sh clang libclang-rt-14-dev

CORPUS=$BUILD/corpus/$TARGET SEEDS=$BUILD/seeds/$TARGET FINDINGS=$BUILD/findings/$TARGET
rm -rf "$SEEDS"
fuzz/seeds.sh "$BUILD" "$TARGET" "$SEEDS"
mkdir -p "$CORPUS" "$FINDINGS"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
# Inputs up to 64 KiB; 2 GB of memory and 10 s per input at most.
exec "$BUILD/fuzz/fuzz_$TARGET" -max_total_time="$SECONDS_" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$FINDINGS/" -print_final_stats=1 "$@" "$CORPUS" "$SEEDS"
