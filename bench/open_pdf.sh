#!/bin/sh
# Opening a 20-page PDF through the PDF road beside pdftoppm on the same file (poppler-utils);
# prints the benchmark table row. BUILD_DIR is the build tree (build-bench by default).
set -e
cd "$(dirname "$0")/.."
BUILD="${BUILD_DIR:-build-bench}"
command -v pdftoppm >/dev/null || { echo "pdftoppm is missing (poppler-utils)" >&2; exit 1; }
exec "$BUILD/bench/bench_open_pdf"
