#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts a program of the suite.
#   ./run.sh                  Pixolan23, the image-analysis program, on a generated sample record;
#                             without a display: unattended tracking of a generated record
#   ./run.sh Pixolan23-L      its second build
#   ./run.sh Glidex23         the track-statistics program
#   ./run.sh Beamdesk64       the optical-table designer
# Further arguments go to the program. Only the program and the tools this script calls are built
# (./test.sh builds the rest).
set -euo pipefail
cd "$(dirname "$0")"
prog=Pixolan23
case "${1:-}" in
  Pixolan23|Pixolan23-L|Glidex23|Beamdesk64) prog=$1; shift ;;
esac
case "$prog" in
  Pixolan23*) targets="$prog pxvsynth pxi-info" ;;   # the sample record and the track file read back
  *) targets=$prog ;;
esac
PX_TARGETS=$targets scripts/setup.sh
BUILD_DIR=${PX_BUILD_DIR:-build}
case "$prog" in
  Pixolan23*) dir=Pixolan23 ;;
  Beamdesk64) dir=Beamdesk ;;
  *) dir=$prog ;;
esac
exe="$BUILD_DIR/$dir/$prog"
no_display=
if [ "${QT_QPA_PLATFORM:-}" = offscreen ] || { [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; }; then
  no_display=1
fi
# Without a display and without arguments: command-line tracking of a generated record (fixed seed),
# then the track file read back through the shared PXI reader.
if [[ $prog == Pixolan23* ]] && [ $# -eq 0 ] && [ -n "$no_display" ]; then
  mkdir -p "$BUILD_DIR/sample"
  record="$BUILD_DIR/sample/tracking.pxv"
  log="$BUILD_DIR/sample/tracking.log"
  "$BUILD_DIR/tools/pxvsynth" "$record" --frames 300 --size 256x256 --spots 40 --bits 16 \
    --background 100 --peak 400 --fwhm 250 --nm-per-pixel 100 --dt 30 --diffusion 0.1 --seed 7 >/dev/null
  # Track radius 5 pixels, tracks of at least 20 points, Q threshold 10, single-spot limit 300 counts,
  # spot FWHM 250 nm; the program prints "<PXI path><tab><tracks>" and exits 0 when the file was written.
  if ! line=$(QT_QPA_PLATFORM=offscreen "$exe" "$record" 5 20 10 300 250 2>"$log"); then
    echo "Tracking failed; the program's messages are in $log:" >&2
    cat "$log" >&2
    exit 1
  fi
  pxi=${line%%$'\t'*}
  if ! info=$("$BUILD_DIR/tools/pxi-info" "$pxi"); then
    echo "The track file cannot be read back: $info" >&2
    exit 1
  fi
  tracks=$(sed -n 's/.*layout [0-9]*, \([0-9]*\) tracks\{0,1\},.*/\1/p' <<<"$info")
  if [ -z "$tracks" ] || [ "$tracks" != "${line##*$'\t'}" ]; then
    echo "The track file does not read back as written: $info" >&2
    exit 1
  fi
  echo "record:     $record"
  echo "track file: $pxi"
  echo "tracks:     $tracks"
  exit 0
fi
# Without arguments the image-analysis program opens a generated sample record.
if [[ $prog == Pixolan23* ]] && [ $# -eq 0 ]; then
  sample="$BUILD_DIR/sample/sample.pxv"
  if [ ! -f "$sample" ]; then
    mkdir -p "$BUILD_DIR/sample"
    "$BUILD_DIR/tools/pxvsynth" "$sample" --frames 100 --size 512x512 --spots 40 --bits 8 \
      --background 20 --peak 200 --fwhm 350 --nm-per-pixel 100 --dt 50 >/dev/null
  fi
  set -- "$sample"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so $prog cannot show its windows."
  echo "Run it on a desktop, under a virtual display (xvfb-run ./run.sh $prog),"
  echo "or headless with: QT_QPA_PLATFORM=offscreen ./run.sh $prog"
  exit 0
fi
exec "$exe" "$@"
