#!/bin/sh
# The canvas's dab costs beside the same benchmark built from an earlier commit, runs
# alternated (bench_view_vs_base.cpp). Usage: bench/view_vs_base.sh COMMIT [BASE_TREE]; the
# earlier commit is checked out as a worktree (BASE_TREE, by default beside this one) and the
# benchmark's source copied into it. BUILD_DIR is this tree's build (build-bench by default).
set -e
cd "$(dirname "$0")/.."
COMMIT="${1:?the earlier commit}"
BASE="${2:-$(pwd)-base}"
BUILD="${BUILD_DIR:-build-bench}"
JOBS="${INKVANE_BENCH_JOBS:-3}"
[ -d "$BASE" ] || git worktree add --detach "$BASE" "$COMMIT"
cp bench/bench_view_vs_base.cpp bench/BenchView.h "$BASE/bench/"
grep -q bench_view_vs_base "$BASE/bench/CMakeLists.txt" \
    || echo 'inkvane_add_bench(bench_view_vs_base SOURCES bench_view_vs_base.cpp LIBS inkvane_engine_objects)' \
        >>"$BASE/bench/CMakeLists.txt"
cmake -S "$BASE" -B "$BASE/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
nice cmake --build "$BASE/build-bench" --target bench_view_vs_base -j"$JOBS" >&2
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
nice cmake --build "$BUILD" --target bench_view_vs_base -j"$JOBS" >&2
export QT_LOGGING_RULES="*.debug=false"
INKVANE_BENCH_BASE="$(cd "$BASE/build-bench" && pwd)/bench/bench_view_vs_base" "$BUILD/bench/bench_view_vs_base"
