#!/usr/bin/env bash
# Regenerates the layered documents of tests/data/psd/ with ImageMagick, and beside each
# one what ImageMagick reads back: <name>.<N>.png for picture N (0 is the composite), or
# <name>.<N>.cmyk (raw 8-bit ink) for CMYK documents, and <name>.txt with
# "label geometry" per picture. The outputs are committed; CI needs neither tool.
#   tools/psd-fixtures/make.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
OUT=tests/data/psd
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"

# Seeded, so that a rerun gives the same bytes.
convert -seed 7 -size 48x32 plasma:fractal -alpha set -channel A -evaluate set 100% +channel "$WORK/base.png"
convert -size 20x12 gradient:'rgba(255,0,0,0.8)'-'rgba(0,0,255,0.3)' "$WORK/grad.png"
convert -size 16x10 xc:'rgba(0,200,50,0.5)' -fill white -draw 'rectangle 2,2 8,6' "$WORK/box.png"

layers() {
  echo "( $WORK/base.png ) ( $WORK/base.png -set label Backdrop ) ( $WORK/grad.png -set label Ramp -repage +5+3 )" \
       "( $WORK/box.png -set label Box -repage +30+18 )"
}

make() {
  local name=$1; shift
  # shellcheck disable=SC2046
  convert $(layers) "$@" "$OUT/$name.psd"
  identify -format "%[label] %g\n" "$OUT/$name.psd" > "$OUT/$name.txt" 2>/dev/null
  local count
  count=$(wc -l < "$OUT/$name.txt")
  for ((i = 0; i < count; i++)); do
    if [[ "$name" == cmyk* ]]; then
      convert "$OUT/$name.psd[$i]" -depth "$(identify -format '%z' "$OUT/$name.psd[$i]")" -endian MSB "cmyk:$OUT/$name.$i.cmyk"
    else
      convert "$OUT/$name.psd[$i]" -depth 8 "png32:$OUT/$name.$i.png"
    fi
  done
}

make rgb8-rle -depth 8 -compress RLE
make rgb16-zip -depth 16 -compress Zip
make grey8-rle -colorspace Gray -depth 8 -compress RLE
make cmyk8-rle -colorspace CMYK -depth 8 -compress RLE
make cmyk16-zip -colorspace CMYK -depth 16 -compress Zip
ls -l "$OUT"
