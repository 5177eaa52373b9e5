#!/usr/bin/env bash
# What a clean build and the whole test run cost: builds a fresh clone of HEAD in a
# temporary folder, pinned to two cores, and prints wall time and CPU seconds (user +
# system of every child) for configure, build and ctest, the ten most expensive build
# steps and the build tree's size. Not part of CI.
#
#   tools/build-cost.sh              # -j2 on cores 0,1, ccache off, ctest run
#   JOBS=8 tools/build-cost.sh       # another job count (pinned to that many cores)
#   NO_TEST=1 tools/build-cost.sh    # configure and build only
#   KEEP=1 tools/build-cost.sh       # keep the temporary clone and print its path
#   CCACHE=1 tools/build-cost.sh     # let ccache serve (a warm second build)
set -euo pipefail
cd "$(dirname "$0")/.."
SRC="$(pwd)"
JOBS="${JOBS:-2}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/inkvane-cost.XXXXXX")"
cleanup() { [ -n "${KEEP:-}" ] && echo "kept: $WORK" || rm -rf "$WORK"; }
trap cleanup EXIT

PIN=()
if command -v taskset >/dev/null; then
  PIN=(taskset -c "0-$((JOBS - 1))")
fi
[ -z "${CCACHE:-}" ] && export CCACHE_DISABLE=1

git clone -q --no-hardlinks "$SRC" "$WORK/src"
cd "$WORK/src"

TIMEFORMAT='%R %U %S'
declare -A WALL CPU
# measure <step> <may-fail> command...: a failing ctest is reported, not fatal, so its
# figures still print.
measure() {
  local step=$1 may_fail=$2; shift 2
  local t status=0
  t=$( { time "$@" >"$WORK/$step.log" 2>&1; } 2>&1 ) || status=$?
  if [ $status -ne 0 ]; then
    echo "$step failed; the last lines of its log:" >&2
    tail -30 "$WORK/$step.log" >&2
    [ "$may_fail" = yes ] || exit 1
    t=$(tail -1 <<<"$t")
  fi
  read -r real user sys <<<"$t"
  WALL[$step]=$real
  CPU[$step]=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f", u + s }')
}

measure configure no "${PIN[@]}" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINKVANE_WERROR=ON
measure build no "${PIN[@]}" cmake --build build -j"$JOBS"
if [ -z "${NO_TEST:-}" ]; then
  measure ctest yes "${PIN[@]}" ctest --test-dir build -j"$JOBS"
fi

echo "commit $(git rev-parse --short HEAD), -j$JOBS, ${PIN[*]:-not pinned}, ccache ${CCACHE:+on}${CCACHE:-off}"
printf '%-10s %10s %12s\n' step wall_s cpu_s
for step in configure build ctest; do
  [ -n "${WALL[$step]:-}" ] && printf '%-10s %10s %12s\n' "$step" "${WALL[$step]}" "${CPU[$step]}"
done
awk -v c="${CPU[configure]}" -v b="${CPU[build]}" -v t="${CPU[ctest]:-0}" \
  'BEGIN { printf "total cpu: %.1f s (%.1f min)\n", c + b + t, (c + b + t) / 60 }'
if [ -n "${WALL[ctest]:-}" ]; then
  grep -E 'tests passed|tests failed' "$WORK/ctest.log" || true
  sed -n '/The following tests FAILED/,/^Errors/p' "$WORK/ctest.log"
fi
echo "build steps: $(ninja -C build -t commands | wc -l)"
echo "ninja log entries: $(grep -vc '^#' build/.ninja_log)"
echo "ten most expensive steps (s):"
# Ninja logs a line per output, and some outputs twice, by relative and absolute path (a
# later line for the same output supersedes an earlier one); the outputs of one step share
# its start, end and command hash, so a step is counted once, under its shortest name.
grep -v '^#' build/.ninja_log | awk -v root="$(pwd)/build/" '
  { output = index($4, root) == 1 ? substr($4, length(root) + 1) : $4; last[output] = $0 }
  END {
    for (output in last) {
      split(last[output], f, "\t")
      step = f[1] " " f[2] " " f[5]
      seconds[step] = (f[2] - f[1]) / 1000
      if (!(step in name) || length(output) < length(name[step])) name[step] = output
    }
    for (step in seconds) printf "%8.1f  %s\n", seconds[step], name[step]
  }' | sort -rn | head -10 || true
echo "build tree: $(du -sh build | cut -f1)"
