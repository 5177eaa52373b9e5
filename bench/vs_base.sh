#!/bin/sh
# This tree beside a build of an earlier commit, runs alternated in pairs, on two cores held
# by two busy loops and then on every core: the canvas's view, its memory and psd-copy of a
# layered file. Prints, per machine, one table (both medians, ours/base and the range of the
# pairs' ratios), the three "within" figures and how many pixels the two builds draw apart.
#   bench/vs_base.sh [COMMIT [ROAD...]]   (tools/bench.sh vs-base runs it; COMMIT: HEAD~1; the
# roads of bench_view_vs_base.cpp named run alone)
# BASE_TREE: the earlier commit's worktree (by default beside this one, made when missing);
# BASE_BUILD_DIR: its build (build-bench in it);
# BUILD_DIR: this tree's build (build-bench); INKVANE_BENCH_CPUS: the two cores (the last two);
# INKVANE_BENCH_MACHINES: "busy2 all" or either; INKVANE_BENCH_PAIRS: pairs (at least 5);
# INKVANE_BENCH_PSD: the layered file (by default eight 4000 x 3000 RGB layers made once).
# Each run works in a folder of its own (mktemp -d), removed when it ends.
set -e
cd "$(dirname "$0")/.."
COMMIT="${1:-HEAD~1}"
[ $# -gt 0 ] && shift
BASE="${BASE_TREE:-$(pwd)-base}"
BASE_BUILD="${BASE_BUILD_DIR:-$BASE/build-bench}"
BUILD="${BUILD_DIR:-build-bench}"
JOBS="${INKVANE_BENCH_JOBS:-2}"
PAIRS="${INKVANE_BENCH_PAIRS:-5}"
[ "$PAIRS" -ge 5 ] || PAIRS=5
last=$(($(nproc) - 1))
CPUS="${INKVANE_BENCH_CPUS:-$((last - 1)),$last}"
MACHINES="${INKVANE_BENCH_MACHINES:-busy2 all}"

# The earlier commit built with this tree's benchmark: only interfaces both have are used.
[ -d "$BASE" ] || git worktree add --detach "$BASE" "$COMMIT" >&2
# Copied only where they differ: a tree of the earlier commit built before is used as built.
for file in bench/bench_view_vs_base.cpp bench/BenchView.h; do
    cmp -s "$file" "$BASE/$file" || cp "$file" "$BASE/$file"
done
grep -qw "view_vs_base" "$BASE/bench/CMakeLists.txt" \
    || echo 'inkvane_add_bench(bench_view_vs_base SOURCES bench_view_vs_base.cpp LIBS inkvane_engine_objects)' \
        >>"$BASE/bench/CMakeLists.txt"
for tree in "$BASE:$BASE_BUILD" ".:$BUILD"; do
    src=${tree%%:*}
    out=${tree#*:}
    cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINKVANE_BUILD_BENCH=ON >/dev/null
    nice cmake --build "$out" --target bench_view_vs_base inkvane-engine -j"$JOBS" >&2
done
OURS="$(cd "$BUILD" && pwd)"
THEIRS="$(cd "$BASE_BUILD" && pwd)"
export QT_LOGGING_RULES="*.debug=false"
export INKVANE_BENCH_PAIRS="$PAIRS"
export INKVANE_BENCH_BASE="$THEIRS/bench/bench_view_vs_base"

# The layered file is made once for every run; all else a run writes (the pictures both
# programs draw and compare, the copies) is its own, so runs at once never read each other's.
CACHE="${TMPDIR:-/tmp}/inkvane-vs-base"
mkdir -p "$CACHE"
WORK="$(mktemp -d)"
BUSY=""
stop_busy() {
    for pid in $BUSY; do kill "$pid" 2>/dev/null || true; done
    BUSY=""
}
cleanup() {
    stop_busy
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

PSD="${INKVANE_BENCH_PSD:-$CACHE/eight-4000x3000.psd}"
if [ ! -f "$PSD" ]; then
    layers=""
    for i in 1 2 3 4 5 6 7 8; do
        convert -seed "$i" -size 4000x3000 plasma:fractal +noise Gaussian -depth 8 "$WORK/l$i.png"
        layers="$layers ( $WORK/l$i.png -set label layer$i )"
    done
    # shellcheck disable=SC2086
    convert "$WORK/l1.png" $layers -depth 8 -compress RLE "$WORK/layered.psd"
    rm -f "$WORK"/l*.png
    mv "$WORK/layered.psd" "$PSD"
fi
# The benchmark's scratch folder lies under TMPDIR, for both programs.
export TMPDIR="$WORK"

# psd-copy of the file: wall seconds, CPU seconds and peak MiB, pairs alternated.
psd_copy_rows() {
    : >"$WORK/copy-ours"
    : >"$WORK/copy-base"
    i=0
    while [ "$i" -lt "$PAIRS" ]; do
        for who in ours base; do
            bin="$OURS/bin/inkvane-engine"
            [ "$who" = base ] && bin="$THEIRS/bin/inkvane-engine"
            $PIN /usr/bin/time -f '%e %U %S %M' -o "$WORK/time" "$bin" psd-copy "$PSD" "$WORK/copy-$who.psd" \
                >/dev/null 2>&1
            awk '{printf "%s %s %s\n", $1, $2 + $3, $4 / 1024}' "$WORK/time" >>"$WORK/copy-$who"
        done
        i=$((i + 1))
    done
    for col in 1:"psd-copy 8 x 4000x3000 RGB: wall":s 2:"psd-copy: CPU":s 3:"psd-copy: peak memory":MiB; do
        n=${col%%:*}
        rest=${col#*:}
        name=${rest%:*}
        unit=${rest##*:}
        paste "$WORK/copy-ours" "$WORK/copy-base" | awk -v n="$n" -v name="$name" -v unit="$unit" '
            function median(a, k,   s, i, j, t) {
                for (i = 1; i <= k; i++) s[i] = a[i]
                for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (s[j] < s[i]) { t = s[i]; s[i] = s[j]; s[j] = t }
                return k % 2 ? s[(k + 1) / 2] : (s[k / 2] + s[k / 2 + 1]) / 2
            }
            { o[NR] = $n; b[NR] = $(n + 3); r[NR] = $(n + 3) > 0 ? $n / $(n + 3) : 0 }
            END {
                lo = r[1]; hi = r[1]
                for (i = 2; i <= NR; i++) { if (r[i] < lo) lo = r[i]; if (r[i] > hi) hi = r[i] }
                mo = median(o, NR); mb = median(b, NR)
                printf "| %-50s | %10.2f %-3s | %10.2f %-3s | %6.2f | %5.2f–%-5.2f | %2d |\n", name, mo, unit, mb, unit, (mb > 0 ? mo / mb : 0), lo, hi, NR
            }'
    done
}

status=0
for machine in $MACHINES; do
    PIN=""
    if [ "$machine" = busy2 ]; then
        # Two cores that other work also wants: a busy loop on each, both sides pinned there.
        for n in 1 2; do
            taskset -c "$CPUS" sh -c 'while :; do :; done' &
            BUSY="$BUSY $!"
        done
        PIN="taskset -c $CPUS"
        echo "## two cores ($CPUS) held by two busy loops, $PAIRS pairs against $COMMIT"
    else
        echo "## all $(nproc) cores, $PAIRS pairs against $COMMIT"
    fi
    # The pixels are compared once, on the first machine.
    pixels=""
    [ "$status" = 0 ] && [ "$machine" = "$(echo "$MACHINES" | awk '{print $1}')" ] && pixels="--pixels"
    $PIN "$OURS/bench/bench_view_vs_base" $pixels "$@" || status=1
    psd_copy_rows
    stop_busy
done
exit "$status"
