#!/usr/bin/env bash
# Installs what is needed, builds, and starts the application (under Xvfb without a display).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/inkvane "$@"
fi
exec build/bin/inkvane "$@"
