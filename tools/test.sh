#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
INKVANE_WERROR=ON tools/build.sh
cd "${BUILD_DIR:-build}"
# An end-to-end check that waits on a file dialog can miss its moment on a loaded
# two-core machine; a test that fails is run once more before the run counts it.
ctest --output-on-failure -j"$(nproc)" --repeat until-pass:2 "$@"
