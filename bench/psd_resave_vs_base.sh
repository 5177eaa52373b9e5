#!/bin/sh
# Open and Save As of a layered file as the window does them (inkvane-psd-resave), plain and
# after an edit (--edit: every layer moved, adjustments' blend modes changed), beside the same
# tool of an earlier build, runs alternated, medians compared. Prints one row per kind:
# ours, base, ours/base (seconds).
#   bench/psd_resave_vs_base.sh <our bin folder> <base bin folder> <file.psd> [runs]
set -e
OURS="${1:?our bin folder}"
BASE="${2:?base bin folder}"
FILE="${3:?a layered file}"
RUNS="${4:-${INKVANE_BENCH_PAIRS:-5}}"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_LOGGING_RULES="*.debug=false"

. "$(dirname "$0")/timing.sh"

for kind in plain edit; do
    : >"$WORK/ours"
    : >"$WORK/base"
    i=0
    while [ "$i" -lt "$RUNS" ]; do
        for who in ours base; do
            bin=$OURS
            [ "$who" = base ] && bin=$BASE
            if [ "$kind" = edit ]; then
                mkdir -p "$WORK/pictures"
                timed "$bin/inkvane-psd-resave" "$FILE" "$WORK/out.psd" --edit "$WORK/pictures" >>"$WORK/$who"
            else
                timed "$bin/inkvane-psd-resave" "$FILE" "$WORK/out.psd" >>"$WORK/$who"
            fi
        done
        i=$((i + 1))
    done
    ours=$(median <"$WORK/ours")
    base=$(median <"$WORK/base")
    printf 'open + Save As (%s)  %.3f  %.3f  %.2f\n' "$kind" "$ours" "$base" "$(echo "$ours / $base" | bc -l)"
done
