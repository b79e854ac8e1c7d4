#!/usr/bin/env bash
# Writes the seed corpus of one fuzz target into a folder: files from the project's generators
# (pxvsynth, glidexsynth in BUILD_DIR/tools) and small hand-made cases.
# Usage: fuzz/seeds.sh BUILD_DIR TARGET OUT_DIR
set -euo pipefail
BUILD=$1 TARGET=$2 OUT=$3
mkdir -p "$OUT"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Python writes the hand-made binary cases (struct packing, little-endian).
py() { python3 - "$OUT" "$@"; }

case "$TARGET" in
pxv_green | pxv_red | pxv_mask)
  "$BUILD/tools/pxvsynth" "$OUT/synth8.pxv" --frames 3 --size 8x6 --spots 1 --bits 8 --truth "$tmp/t.tsv" >/dev/null
  "$BUILD/tools/pxvsynth" "$OUT/synth16.pxv" --frames 2 --size 5x7 --spots 2 --bits 16 --truth "$tmp/t.tsv" >/dev/null
  py <<'PY'
import struct, sys, os
out = sys.argv[1]
def prm(left, width, top, height, fr, bits, bin_, params, add, t=0):
    return struct.pack('<7i2f6B3H', left, width, top, height, 10, fr, t, 100.0, 100.0,
                       0, 0, bits, bin_, params, add, 0, 0, 0)
def w(name, data):
    open(os.path.join(out, name), 'wb').write(data)
w('empty', b'')
w('partial-head', prm(0, 4, 0, 4, 16, 8, 1, 0x80, 0)[:30])
# edge form: ((width - left) / bin) x ((height - top) / bin) = 2 x 2
w('edges-bin2', prm(0, 4, 0, 4, 4, 8, 2, 0, 0) + bytes(range(4)))
w('extension', prm(0, 3, 0, 2, 6, 12, 1, 0x80, 1) + bytes(40) + bytes(12))
w('cut-pixels', prm(0, 4, 0, 4, 16, 8, 1, 0x80, 0) + bytes(7))
w('two-frames-back-in-time', prm(0, 2, 0, 2, 4, 8, 1, 0x80, 0, 50) + bytes(4) + prm(0, 2, 0, 2, 4, 8, 1, 0x80, 0, 10) + bytes(4))
PY
  ;;
pxi | track_file)
  for layout in 2016 2022; do
    "$BUILD/tools/glidexsynth" "$OUT/synth$layout.pxi" --tracks 3 --len 4 --layout $layout --truth - >/dev/null
  done
  "$BUILD/tools/glidexsynth" "$OUT/kind8.pxi" --tracks 2 --len 3 --kind8 --truth - >/dev/null
  head -c 70 "$OUT/synth2022.pxi" >"$OUT/cut2022.pxi"
  head -c 40 "$OUT/synth2016.pxi" >"$OUT/cut2016.pxi"
  py <<'PY'
import struct, sys, os
out = sys.argv[1]
def w(name, data):
    open(os.path.join(out, name), 'wb').write(data)
w('empty', b'')
w('unknown', struct.pack('<i', 1999))
w('tag-only', struct.pack('<i', 2022))
# 2016 head with negative and huge float lengths
w('bad-len2016', struct.pack('<2i5f', 2016, 2016, 0.03, 1.0, 2.0, -3.0, 0.0))
w('huge-len2022', struct.pack('<4i', 2022, 0x7fffffff, 0, 0))
PY
  ;;
layout)
  py <<'PY'
import sys, os
out = sys.argv[1]
def w(name, data):
    open(os.path.join(out, name), 'wb').write(data)
w('empty', b'')
w('one-zero-record', bytes(80))
w('partial', bytes(80) + bytes(range(30)))
w('two-records', bytes(range(80)) + bytes(range(80, 160)))
PY
  ;;
settings)
  printf 'TrackingLimit 0.1\nFWHM(nm) 250\nVelocityStep 3\nRunningBufSize 3\nProfileWidth 1\nScaleBarSize 5\nPrintZoom 3\nLocalBackgrRad 3\nZoom 1\nMaxTrackingJump 5\nMinTrackLength 20\nQ_threshold 10\nClusterThreshold 300\nDetectWindow 10\n' >"$OUT/defaults.ini"
  printf 'Zoom 99999999999999999999\r\nTrackingLimit 1e-400\nFWHM(nm)\nUnknown 3 4\nlast line' >"$OUT/odd.ini"
  : >"$OUT/empty"
  ;;
bmp | import_bmp)
  py <<'PY'
import struct, sys, os
out = sys.argv[1]
def bmp(w, h, bpp, colours=0, top_down=False):
    stride = (w * bpp + 31) // 32 * 4
    pal = bytes(4 * (colours or 256)) if bpp == 8 else b''
    off = 14 + 40 + len(pal)
    pix = bytes((i * 7) & 255 for i in range(stride * h))
    info = struct.pack('<IiiHHIIiiII', 40, w, -h if top_down else h, 1, bpp, 0, len(pix), 2835, 2835, colours, 0)
    return b'BM' + struct.pack('<IHHI', off + len(pix), 0, 0, off) + info + pal + pix
def w(name, data):
    open(os.path.join(out, name), 'wb').write(data)
w('grey8.bmp', bmp(3, 2, 8))
w('pal4.bmp', bmp(2, 2, 8, colours=4))
w('rgb24.bmp', bmp(3, 3, 24))
w('rgb32-topdown.bmp', bmp(2, 2, 32, top_down=True))
w('truncated.bmp', bmp(4, 4, 24)[:60])
PY
  ;;
import_raw)
  # 8 bytes of dialog values (layout, width, height, offset, frame header), then the file
  py <<'PY'
import struct, sys, os
out = sys.argv[1]
def dialog(layout, w, h, offset, header):
    w -= 5; h -= 5
    return bytes([layout, w & 255, (w >> 8) | (h >> 8) << 4, h & 255]) + struct.pack('<HH', offset, header)
def w(name, data):
    open(os.path.join(out, name), 'wb').write(data)
w('bytes-3frames', dialog(0, 6, 5, 0, 0) + bytes(range(90)))
w('le-offset-header', dialog(1, 5, 5, 16, 4) + bytes(16) + (bytes(4) + bytes(range(50))) * 2)
w('be-cut', dialog(2, 8, 8, 2, 0) + bytes(100))
w('no-frame', dialog(0, 4100, 1000, 0, 0) + bytes(64))
PY
  ;;
text_tracks)
  printf '1.5\t2.5\n1.6\t2.4\n1.7\t2.6\n' >"$OUT/two-columns.txt"
  printf 'a\tb\tc\r\n\t3\n1e40\t-7\nlast' >"$OUT/odd.txt"
  : >"$OUT/empty"
  ;;
*)
  echo "seeds.sh: unknown target $TARGET" >&2
  exit 2
  ;;
esac
