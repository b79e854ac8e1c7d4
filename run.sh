#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts a program of the suite.
#   ./run.sh                  Pixolan23, the image-analysis program, on a generated sample record
#   ./run.sh Pixolan23-L      its second build
#   ./run.sh Glidex23         the track-statistics program
#   ./run.sh Beamdesk64       the optical-table designer
# Further arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
prog=Pixolan23
case "${1:-}" in
  Pixolan23|Pixolan23-L|Glidex23|Beamdesk64) prog=$1; shift ;;
esac
scripts/setup.sh
BUILD_DIR=${PX_BUILD_DIR:-build}
case "$prog" in
  Pixolan23*) dir=Pixolan23 ;;
  Beamdesk64) dir=Beamdesk ;;
  *) dir=$prog ;;
esac
exe="$BUILD_DIR/$dir/$prog"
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
