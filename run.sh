#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts a program of the suite.
#   ./run.sh                  Pixolan23, the image-analysis program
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
exe="$BUILD_DIR/$prog"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so $prog cannot show its windows."
  echo "Run it on a desktop, under a virtual display (xvfb-run ./run.sh $prog),"
  echo "or headless with: QT_QPA_PLATFORM=offscreen ./run.sh $prog"
  exit 0
fi
exec "$exe" "$@"
