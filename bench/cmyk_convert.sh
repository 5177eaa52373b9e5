#!/bin/sh
# A 6000 × 4000 CMYK JPEG loaded to RGB and saved back as CMYK JPEG with the shipped CMYK
# profile, beside vips icc_transform (icc_import and icc_export in one) with the same
# profile and the same (perceptual) intent, quality 90 and size, runs alternated, the median
# of each side. Ours is timed inside one process (the load up to the picture in memory, the
# save up to the file committed to disk); vips as whole runs, its start-up included and its
# picture kept in a .v file between them. Prints two table rows as tools/bench.sh does and
# the spread of the pairs on stderr. BUILD_DIR: the build tree.
set -e
cd "$(dirname "$0")/.."
BUILD="${BUILD_DIR:-build-bench}"
ENGINE="$BUILD/bin/inkvane-engine"
PROFILE="$BUILD/bin/share/colorspace/default_cmyk.icc"
RUNS="${INKVANE_BENCH_PAIRS:-5}"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
now() { date +%s%N; }

vips gaussnoise "$WORK/noise.v" 6000 4000 --mean 128 --sigma 60 >/dev/null
vips bandjoin "$WORK/noise.v $WORK/noise.v $WORK/noise.v" "$WORK/rgb.v" >/dev/null
vips cast "$WORK/rgb.v" "$WORK/rgb8.v" uchar >/dev/null
vips copy "$WORK/rgb8.v" "$WORK/srgb.v" --interpretation srgb >/dev/null
vips icc_export "$WORK/srgb.v" "$WORK/in.jpg[Q=90]" --output-profile "$PROFILE" >/dev/null

ours_load=""; ours_save=""; peer_load=""; peer_save=""
median() { printf '%s\n' $1 | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
i=0
while [ "$i" -lt "$RUNS" ]; do
    set -- $(QT_QPA_PLATFORM=offscreen "$ENGINE" cmykjpeg "$WORK/in.jpg" "$WORK/ours.jpg")
    ours_load="$ours_load $1"
    ours_save="$ours_save $2"
    t0=$(now)
    vips icc_transform "$WORK/in.jpg" "$WORK/peer-rgb.v" srgb --input-profile "$PROFILE" --embedded \
        --intent perceptual >/dev/null
    t1=$(now)
    vips icc_transform "$WORK/peer-rgb.v" "$WORK/peer.jpg[Q=90]" "$PROFILE" --input-profile srgb \
        --intent perceptual >/dev/null
    t2=$(now)
    peer_load="$peer_load $(( (t1 - t0) / 1000000 ))"
    peer_save="$peer_save $(( (t2 - t1) / 1000000 ))"
    i=$((i + 1))
done
best_ours_load=$(median "$ours_load"); best_ours_save=$(median "$ours_save")
best_peer_load=$(median "$peer_load"); best_peer_save=$(median "$peer_save")
row() { awk -v a="$2" -v b="$4" -v n="$RUNS" -v r="$1" -v p="$3" \
    'BEGIN { printf "| %-44s | %12d ms | %-38s | %12d ms | %9.2f | %2d |\n", r, a, p, b, a / b, n }'; }
# The spread of the pairs goes to the log.
spread() { printf '%s\n' $2 >"$WORK/a"; printf '%s\n' $3 >"$WORK/b"
    paste "$WORK/a" "$WORK/b" | awk '$2 > 0 { print $1 / $2 }' | sort -n \
        | awk -v r="$1" '{ v[NR] = $1 } END { printf "%s: ours/peer of each pair from %.3f to %.3f\n", r, v[1], v[NR] }' >&2; }
spread "CMYK JPEG to RGB" "$ours_load" "$peer_load"
spread "RGB to CMYK JPEG" "$ours_save" "$peer_save"
row "CMYK JPEG 6000x4000 to RGB" "$best_ours_load" "vips icc_transform to sRGB .v, whole run" "$best_peer_load"
row "RGB to CMYK JPEG 6000x4000" "$best_ours_save" "vips icc_transform .v to CMYK, whole run" "$best_peer_save"
