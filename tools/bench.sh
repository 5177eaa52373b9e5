#!/bin/sh
# Builds the benchmarks and runs each beside its peer tool (libvips, GraphicsMagick),
# installing the peers from Debian's packages when they are missing. Not part of the
# normal build or of CI. INKVANE_BENCH_PAIRS sets the paired runs (default 5).
set -e
cd "$(dirname "$0")/.."
if ! command -v vips >/dev/null || ! command -v gm >/dev/null; then
    apt-get install -y --no-install-recommends libvips-tools graphicsmagick
fi
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINKVANE_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j4
for name in object_adds page_background png_export png_decode blur live_stroke native_load native_save; do
    build-bench/bench/bench_$name
done
