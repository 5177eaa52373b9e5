#!/bin/sh
# Builds the benchmarks and runs every comparison, each beside its peer on the same work with
# the runs alternated, then prints one table: ours, the peer, ours/peer. Installs the peer
# tools (libvips, GraphicsMagick, ImageMagick, gmic, ffmpeg) from Debian's packages when they are missing. Not part of
# ctest. INKVANE_BENCH_PAIRS sets the paired runs (at least 5); BUILD_DIR the build tree
# (build-bench by default); each benchmark's full output is kept in its bench-logs/.
#   tools/bench.sh vs-base [COMMIT [ROAD...]] instead measures this tree beside a build of an
# earlier commit (HEAD~1 by default) where people work: on two cores held by two busy loops
# and on every core, the view's, memory and psd-copy rows (bench/vs_base.sh).
set -e
cd "$(dirname "$0")/.."
if [ "$1" = vs-base ]; then
    shift
    exec sh bench/vs_base.sh "$@"
fi
if ! command -v vips >/dev/null || ! command -v gm >/dev/null || ! command -v gmic >/dev/null \
   || ! command -v ffmpeg >/dev/null || ! command -v identify >/dev/null; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get install -y -qq --no-install-recommends libvips-tools graphicsmagick imagemagick gmic ffmpeg bc time
fi
BUILD="${BUILD_DIR:-build-bench}"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINKVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" --target benchmarks inkvane-psd inkvane-engine inkvane_runtime_data -j"${INKVANE_BENCH_JOBS:-4}"
LOGS="$BUILD/bench-logs"
mkdir -p "$LOGS"
export QT_LOGGING_RULES="*.debug=false"
# Benchmarks built over the engine alone find the plug-ins here.
export INKVANE_PLUGIN_DIR="$(cd "$BUILD" && pwd)/bin/plugins"

BENCHES="bench_object_adds bench_page_background bench_png_export bench_png_decode bench_blur bench_filters bench_live_stroke
         bench_native_load bench_native_save bench_render_page bench_effect_stop bench_stroke_latency
         bench_blend_layers bench_layer_style batch_scale bench_startup bench_gmic bench_video_export bench_pixel_tools
         bench_user_messages bench_view_compose"
failed=""
for name in $BENCHES; do
    echo "running $name" >&2
    if ! "$BUILD/bench/$name" >"$LOGS/$name.txt" 2>"$LOGS/$name.err"; then
        failed="$failed $name"
    fi
done
echo "running open_pdf" >&2
if ! BUILD_DIR="$BUILD" bench/open_pdf.sh >"$LOGS/open_pdf.txt" 2>"$LOGS/open_pdf.err"; then
    failed="$failed open_pdf"
fi

echo "running psd_read_write" >&2
if ! bench/psd_read_write.sh "$BUILD/bin/inkvane-psd" "$BUILD/psd-bench" >"$LOGS/psd_read_write.txt" 2>"$LOGS/psd_read_write.err"; then
    failed="$failed psd_read_write"
fi

echo "running bench_psd_save" >&2
if ! "$BUILD/bench/bench_psd_save" "$BUILD/psd-bench/big-10x4000x3000.psd" >"$LOGS/bench_psd_save.txt" 2>"$LOGS/bench_psd_save.err"; then
    failed="$failed bench_psd_save"
fi

echo "running cmyk_convert" >&2
if ! BUILD_DIR="$BUILD" sh bench/cmyk_convert.sh >"$LOGS/cmyk_convert.txt" 2>"$LOGS/cmyk_convert.err"; then
    failed="$failed cmyk_convert"
fi

printf '| %-44s | %15s | %-38s | %15s | %9s | %2s |\n' "row" "ours" "peer" "peer's figure" "ours/peer" "n"
printf '|%s|%s|%s|%s|%s|%s|\n' "----------------------------------------------" "-----------------" \
    "----------------------------------------" "-----------------" "-----------" "----"
for name in $BENCHES open_pdf psd_read_write bench_psd_save; do
    grep '^| ' "$LOGS/$name.txt" || true
done
grep '^| ' "$LOGS/cmyk_convert.txt" || true
if [ -n "$failed" ]; then
    echo "failed:$failed (see $LOGS)" >&2
    exit 1
fi
