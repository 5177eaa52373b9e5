#!/usr/bin/env bash
# Scales 40 photo-like 3000 x 2000 JPEGs to 50 % with our batch controller and with
# GraphicsMagick (gm mogrify), both on all cores; best of three runs each.
# Usage: bench/batch_scale_vs_gm.sh [build-dir]; BENCH_CORES=n pins both tools to n cores.
set -euo pipefail
export QT_LOGGING_RULES="*.debug=false"

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
RUNS=3
COUNT=40

if ! command -v gm >/dev/null; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends graphicsmagick
fi

cmake -S "$ROOT" -B "$BUILD" -DINKVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" --target batch_scale -j4 >/dev/null
BIN="$BUILD/bench/batch_scale"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
"$BIN" make "$WORK/photos" "$COUNT"
cp -r "$WORK/photos" "$WORK/photos_gm"

best() { sort -n | head -1; }
PIN=()
if [ -n "${BENCH_CORES:-}" ]; then
  PIN=(taskset -c "0-$((BENCH_CORES - 1))")
fi
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }' 
}

ours=$(for i in $(seq $RUNS); do
  rm -rf "$WORK/out"; mkdir -p "$WORK/out"
  seconds "${PIN[@]}" "$BIN" run "$WORK/photos" "$WORK/out"
done | best)
theirs=$(for i in $(seq $RUNS); do
  rm -rf "$WORK/out_gm"; mkdir -p "$WORK/out_gm"
  (cd "$WORK/photos_gm" && seconds "${PIN[@]}" gm mogrify -output-directory "$WORK/out_gm" -resize 50% ./*.jpg)
done | best)

printf 'cores: %s\n' "${BENCH_CORES:-$(nproc)}"
printf 'ours: %.3f s\n' "$ours"
printf 'GraphicsMagick: %.3f s\n' "$theirs"
printf 'ratio (GraphicsMagick s / ours): %s\n' "$(awk -v g="$theirs" -v o="$ours" 'BEGIN { printf "%.2f", g / o }')"
