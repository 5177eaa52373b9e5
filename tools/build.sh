#!/usr/bin/env bash
# Configures and builds the project into build/ (used by run.sh and test.sh).
# INKVANE_WERROR=ON (as test.sh sets it) makes warnings in our own code errors. The
# benchmarks are built too (an older tree is switched over to them), so they cannot rot.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINKVANE_WERROR="${INKVANE_WERROR:-OFF}"
else
  cmake "$BUILD_DIR" -DINKVANE_BUILD_BENCH=ON ${INKVANE_WERROR:+-DINKVANE_WERROR="$INKVANE_WERROR"} >/dev/null
fi
cmake --build "$BUILD_DIR" -j"$(nproc)"
