#!/bin/sh
# Layered documents, read and written, beside ImageMagick and libvips on the same file.
# Writes once (with ImageMagick) an 8-bit RGB run-length document of about 400 MB: a
# composite and ten named 4000 x 3000 layers of seeded plasma with noise. Then, five
# times alternated, median taken: our full read (inkvane-psd info) against `convert big.psd null:`
# and `vips copy big.psd x.v`; our write (inkvane-psd copy minus our read) against ImageMagick's
# (`convert big.psd out.psd` minus its read). Prints the table rows of tools/bench.sh,
# then peak memory (getrusage's maximum resident size, through time(1)) of a read and of a
# copy beside ImageMagick's and against the document's decoded pixels, the same for a read
# of the layers as CMYK with ZIP-compressed channels (written by inkvane-psd copy --cmyk
# --zip), then the whole open
# as a document through the window (bench_open_psd beside the same two reads), cores and
# ImageMagick's limits.
#   bench/psd_read_write.sh <inkvane-psd> [work folder]
set -e
ENGINE="$1"
WORK="${2:-${TMPDIR:-/tmp}/inkvane-psd-bench}"
RUNS="${INKVANE_BENCH_PAIRS:-5}"
mkdir -p "$WORK"
LAYERS=10
SIZE=4000x3000
BIG="$WORK/big-${LAYERS}x$SIZE.psd"
if [ ! -f "$BIG" ]; then
    layers=""
    for i in $(seq 1 "$LAYERS"); do
        convert -seed "$i" -size "$SIZE" plasma:fractal +noise Gaussian -depth 8 "$WORK/l$i.png"
        layers="$layers ( $WORK/l$i.png -set label layer$i )"
    done
    # shellcheck disable=SC2086
    convert "$WORK/l1.png" $layers -depth 8 -compress RLE "$BIG"
fi

# The same layers as CMYK with ZIP-compressed channels, written by our own writer: read a
# band of rows at a time too.
CMYK="$WORK/cmyk-zip-ours-${LAYERS}x$SIZE.psd"
[ -f "$CMYK" ] || "$ENGINE" copy "$BIG" "$CMYK" --cmyk --zip

. "$(dirname "$0")/timing.sh"
elapsed() { echo "$2 - $1" | bc; }
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }

: >"$WORK/ours_read"; : >"$WORK/im_read"; : >"$WORK/vips_read"; : >"$WORK/ours_write"; : >"$WORK/im_write"
i=0
while [ "$i" -lt "$RUNS" ]; do
    t0=$(now); "$ENGINE" info "$BIG" >/dev/null; t1=$(now)
    convert "$BIG" null:; t2=$(now)
    vips copy "$BIG" "$WORK/x.v"; t3=$(now)
    "$ENGINE" copy "$BIG" "$WORK/ours.psd"; t4=$(now)
    convert "$BIG" "$WORK/im.psd"; t5=$(now)
    ours_read=$(elapsed "$t0" "$t1"); im_read=$(elapsed "$t1" "$t2")
    echo "$ours_read" >>"$WORK/ours_read"
    echo "$im_read" >>"$WORK/im_read"
    elapsed "$t2" "$t3" >>"$WORK/vips_read"
    echo "$(elapsed "$t3" "$t4") - $ours_read" | bc >>"$WORK/ours_write"
    echo "$(elapsed "$t4" "$t5") - $im_read" | bc >>"$WORK/im_write"
    i=$((i + 1))
done

row() {
    ours=$(median <"$WORK/$2"); peer=$(median <"$WORK/$4")
    # The spread of the pairs goes to the log.
    paste "$WORK/$2" "$WORK/$4" | awk '$2 > 0 { print $1 / $2 }' | sort -n \
        | awk -v r="$1 / $3" '{ v[NR] = $1 } END { printf "%s: ours/peer of each pair from %.3f to %.3f\n", r, v[1], v[NR] }' >&2
    printf '| %-44s | %13.3fs | %-38s | %13.3fs | %9.2f | %2d |\n' "$1" "$ours" "$3" "$peer" \
        "$(echo "$ours / $peer" | bc -l)" "$RUNS"
}
row "psd read, 10 layers 4000x3000 (about 400 MB)" ours_read "convert big.psd null:" im_read
row "psd read, 10 layers 4000x3000 (about 400 MB)" ours_read "vips copy big.psd x.v (through ImageMagick)" vips_read
row "psd write, 10 layers 4000x3000" ours_write "convert big.psd out.psd minus its read" im_write
# Peak memory: ours beside ImageMagick's, and ours against the decoded pixels (layers and
# composite at four bytes a pixel), which the goal keeps at 1.5 or below.
pixels_kb=$(( (LAYERS + 1) * $(echo "$SIZE" | tr x '*') * 4 / 1024 ))
ours_read_kb=$(peak "$ENGINE" info "$BIG"); im_read_kb=$(peak convert "$BIG" null:)
ours_copy_kb=$(peak "$ENGINE" copy "$BIG" "$WORK/ours.psd"); im_copy_kb=$(peak convert "$BIG" "$WORK/im.psd")
mem() {
    printf '| %-44s | %12dM | %-38s | %12dM | %9.2f | %2d |\n' "$1" $(( $2 / 1024 )) "$3" $(( $4 / 1024 )) \
        "$(echo "$2 / $4" | bc -l)" 1
}
mem "psd read, peak memory" "$ours_read_kb" "convert big.psd null:" "$im_read_kb"
mem "psd read+write, peak memory" "$ours_copy_kb" "convert big.psd out.psd" "$im_copy_kb"
mem "psd read, peak memory" "$ours_read_kb" "decoded pixels" "$pixels_kb"
mem "psd read+write, peak memory" "$ours_copy_kb" "decoded pixels" "$pixels_kb"
ours_cmyk_kb=$(peak "$ENGINE" info "$CMYK"); im_cmyk_kb=$(peak convert "$CMYK" null:)
mem "psd read CMYK ZIP, peak memory" "$ours_cmyk_kb" "convert cmyk-zip.psd null:" "$im_cmyk_kb"
mem "psd read CMYK ZIP, peak memory" "$ours_cmyk_kb" "decoded pixels" "$pixels_kb"
OPENER="$(dirname "$ENGINE")/../bench/bench_open_psd"
INKVANE_BENCH_PAIRS="$RUNS" "$OPENER" "$BIG"
echo "file: $(stat -c %s "$BIG") bytes; cores: $(nproc)"
echo "ImageMagick limits:"; identify -list resource | sed -n '3,20p'
