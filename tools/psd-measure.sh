#!/bin/bash
# Measures how the page draws each PSD of a folder against the file's own picture, and what a
# save gives back:
#   tools/psd-measure.sh <folder> [build folder]
# For each file: the share of pixels off by more than 10 % (ImageMagick's
# `compare -metric AE -fuzz 10%`, over white) for the view and the PNG export against the
# file's stored picture (where it stores a real one, else "-"), view against export, the
# engine's own read of the stored picture against it, and what the file holds that the page
# does not draw. Equal means at most 0.1 % of the pixels off.
# The stored picture is read by readers that are not ours: ImageMagick, else Pillow
# (python3-pil); 32-bit light and CMYK ink go to sRGB through the file's profile (else
# linear sRGB, the default CMYK one). A file neither reads is judged by the engine's read
# and marked "*". A file the engine refuses with a message is counted apart from one it
# fails on without (crash, time-out).
# The round-trip column copies the file with the engine's writer (psd-copy) and reads the copy
# again: "same" when tools/psd-roundtrip.py finds every record, resource and block as the file
# stores it and every layer's and mask's pixels alike, and the copy's page draws as the file's
# did; else what changed ("picture" when the page does, "refused" when the writer would not
# copy, with its message). The window column does the same through the application's open
# (text kept as text) and Save As (`inkvane-psd-resave`; "-" when that is not built), and
# compares the flattened pictures too ("composite"). The edit column changes the page first as
# a person would (`inkvane-psd-resave --edit`: every layer dragged by 3,2 pixels as the select
# tool drags it, every adjustment's blend mode changed, one text's words changed), saves,
# opens the copy the same way, and compares its page with what the page showed before the
# save ("shown") and its records with the file's, expecting those changes alone. A column
# lists the classes of what differs, with the layers each was seen on in brackets; after the
# total line, a tally of the classes over all files, most frequent first. JOBS files (default
# 3) are measured at a time.
# Needs the built `inkvane-engine` (its psd-page, psd-copy and psd-info commands) and python3.
set -u
folder=${1:?usage: tools/psd-measure.sh <folder> [build folder]}
build=${2:-$(dirname "$0")/../build}
engine=$build/bin/inkvane-engine
[ -x "$engine" ] || engine=$(find "$build" -maxdepth 3 -name inkvane-engine -type f -perm -u+x | head -n1)
[ -x "$engine" ] || { echo "no inkvane-engine under $build" >&2; exit 2; }
resave=$(dirname "$engine")/inkvane-psd-resave
icc=/usr/share/color/icc/ghostscript
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
roundtrip=$(cd "$(dirname "$0")" && pwd)/psd-roundtrip.py
# Another build's writer may make the copies (PSD_COPY_ENGINE), read by this one.
copier=${PSD_COPY_ENGINE:-$engine}
export engine resave icc work roundtrip copier

# Share of pixels (percent, two decimals) off by more than 10 % between two pictures;
# 100 when they differ in size or cannot be compared.
offShare() {
    local pixels=$3 ae
    ae=$(compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 >/dev/null)
    if ! [[ $ae =~ ^[0-9.e+]+$ ]]; then
        echo 100.00
        return
    fi
    awk -v ae="$ae" -v n="$pixels" 'BEGIN { printf "%.2f", (n > 0 ? 100 * ae / n : 100) }'
}
equal() { awk -v p="$1" 'BEGIN { exit !(p <= 0.1) }'; }

# The file's stored picture over white, as a reader that is not ours reads it, into $2.
reference() {
    local file=$1 out=$2 info depth space alpha profile=() to=() flatten=(-background white -alpha remove -alpha off)
    info=$(convert "$file[0]" -format '%z %[colorspace] %A %[profiles]' info: 2>/dev/null)
    if [ -n "$info" ]; then
        read -r depth space alpha _ <<<"$info"
        # A grey picture with transparency is stored already over white, and ImageMagick,
        # unlike for colour, does not take the white out again: its grey is the picture.
        [ "$space" = Gray ] && [ "$alpha" != False ] && flatten=(-alpha off)
        [[ $info == *icc* ]] && profile=(-profile "$icc/srgb.icc")
        if [ "$space" = CMYK ]; then
            to=("${profile[@]}")
            [ ${#to[@]} -eq 0 ] && to=(-profile "$icc/default_cmyk.icc" -profile "$icc/srgb.icc")
        elif [ "$depth" = 32 ]; then
            # Light, not levels: 32-bit files hold it linear.
            to=("${profile[@]}")
            [ ${#to[@]} -eq 0 ] && to=(-set colorspace RGB -colorspace sRGB)
        fi
        convert "$file[0]" "${to[@]}" -colorspace sRGB "${flatten[@]}" -depth 8 "png24:$out" 2>/dev/null && return 0
    fi
    /usr/bin/python3 - "$file" "$out" 2>/dev/null <<'EOF'
import sys
from PIL import Image
picture = Image.open(sys.argv[1]).convert("RGBA")
white = Image.new("RGBA", picture.size, (255, 255, 255, 255))
Image.alpha_composite(white, picture).convert("RGB").save(sys.argv[2])
EOF
}

# The classes psd-roundtrip.py printed, joined; they go to the tally file $2 too.
classes() {
    [ -s "$1" ] || return
    sed 's/ \[.*//' "$1" >>"$2"
    tr '\n' ';' <"$1" | sed 's/;$//; s/;/; /g'
}

# Whether the copy $2 of $1 has its records and draws as $1 did (its page in $3, the file's
# pictures in $4): "same", else what changed. $5: the tally file; further arguments go to
# psd-roundtrip.py.
sameAsRead() {
    local file=$1 copy=$2 pages=$3 read=$4 tally=$5 found
    shift 5
    python3 "$roundtrip" "$@" "$engine" "$file" "$copy" >"$pages.found" 2>&1 && : >"$pages.found"
    if ! QT_QPA_PLATFORM=offscreen timeout 600 "$engine" psd-page "$copy" "$pages" >/dev/null 2>&1; then
        echo picture >>"$pages.found"
    else
        equal "$(offShare "$pages/view.png" "$read/view.png" "$pixels")" || echo picture >>"$pages.found"
        if [ -f "$read/composite.png" ]; then
            if [ ! -f "$pages/composite.png" ]; then
                echo "composite lost" >>"$pages.found"
            elif ! equal "$(offShare "$pages/composite.png" "$read/composite.png" "$pixels")"; then
                echo composite >>"$pages.found"
            fi
        fi
    fi
    found=$(classes "$pages.found" "$tally")
    echo "${found:-same}"
}

# What a copier said beyond the engine's own chatter, as " (told: ...)"; of the window's
# log only its "told: " lines.
told() {
    local said
    if [ "${2:-}" = window ]; then
        said=$(sed -n 's/^told: //p' "$1" | head -c 160 | tr -d '\0' | tr '\n' ' ')
    else
        said=$(grep -av -e '^psd: ' -e '^QStandardPaths' "$1" | head -c 160 | tr -d '\0' | tr '\n' ' ')
    fi
    [ -n "$said" ] && echo " (told: $said)"
}

# One file: its row into $work/rows/<name>, the classes of each column into $work/tally.<column>,
# and one word per count into $work/counts.
measure() {
    local file=$1 name out report status width height undrawn view=- export=- own=- both truth trip window edit
    name=$(basename "$file")
    out=$work/files/$name
    mkdir -p "$out"
    local counts=$out/counts row=$work/rows/$name
    echo file >"$counts"
    report=$(QT_QPA_PLATFORM=offscreen timeout 600 "$engine" psd-page "$file" "$out/read" 2>"$out/err")
    status=$?
    if [ $status -eq 1 ] && grep -q '^cannot read' "$out/err"; then
        echo refused >>"$counts"
        printf '%-34s refused: %s\n' "$name" "$(grep -m1 '^cannot read' "$out/err" | sed 's/^cannot read [^:]*: //' | head -c 160)" >"$row"
        cat "$counts" >>"$work/counts.$name"
        rm -rf "$out"
        return
    fi
    if [ $status -ne 0 ] || [ -z "$report" ]; then
        local why="exit $status"
        [ $status -ge 128 ] && why="crash (signal $((status - 128)))"
        [ $status -eq 124 ] && why="over 600 s"
        echo failed >>"$counts"
        printf '%-34s %s: %s\n' "$name" "$why" "$(head -c 200 "$out/err" | tr '\n' ' ')" >"$row"
        cat "$counts" >>"$work/counts.$name"
        rm -rf "$out"
        return
    fi
    width=$(sed -n 's/.*"width":\([0-9]*\).*/\1/p' <<<"$report")
    height=$(sed -n 's/.*"height":\([0-9]*\).*/\1/p' <<<"$report")
    pixels=$((width * height))
    undrawn=$(sed -n 's/.*"undrawn":\[\([^]]*\)\].*/\1/p' <<<"$report" | sed 's/","/, /g; s/"//g')
    if [ -f "$out/read/composite.png" ]; then
        echo real >>"$counts"
        truth=$out/reference.png
        if reference "$file" "$truth"; then
            own=$(offShare "$out/read/composite.png" "$truth" "$pixels")
            equal "$own" || echo misread >>"$counts"
        else
            truth=$out/read/composite.png
            echo ownOnly >>"$counts"
            own="*"
        fi
        view=$(offShare "$out/read/view.png" "$truth" "$pixels")
        export=$(offShare "$out/read/export.png" "$truth" "$pixels")
        equal "$view" && echo viewEqual >>"$counts"
        equal "$export" && echo exportEqual >>"$counts"
    fi
    both=$(offShare "$out/read/view.png" "$out/read/export.png" "$pixels")
    equal "$both" && echo agree >>"$counts"
    # Round trip through the engine's writer.
    local copy=$out/copy.psd
    if ! QT_QPA_PLATFORM=offscreen timeout 600 "$copier" psd-copy "$file" "$copy" 2>"$out/err" >/dev/null; then
        trip="refused: $(head -c 120 "$out/err" | tr '\n' ' ')"
        echo copyRefused >>"$counts"
    else
        trip=$(sameAsRead "$file" "$copy" "$out/copy" "$out/read" "$out/tally.copy")
        [ "$trip" = same ] && echo kept >>"$counts"
        [ "$trip" = same ] || trip="$trip$(told "$out/err")"
    fi
    rm -rf "$copy" "$out/copy"
    # The same through the window's open and Save As, then after a person's edits.
    window=- edit=-
    if [ -x "$resave" ]; then
        if ! timeout 600 "$resave" "$file" "$copy" 2>"$out/err" >/dev/null; then
            window="refused: $(grep -m1 -e '^cannot' "$out/err" | head -c 120)"
            echo windowRefused >>"$counts"
        else
            window=$(sameAsRead "$file" "$copy" "$out/copy" "$out/read" "$out/tally.window" --window)
            [ "$window" = same ] && echo windowKept >>"$counts"
            [ "$window" = same ] || window="$window$(told "$out/err" window)"
        fi
        rm -rf "$copy" "$out/copy"
        mkdir -p "$out/edit"
        if ! timeout 600 "$resave" "$file" "$copy" --edit "$out/edit" 2>"$out/err" >"$out/edits"; then
            edit="refused: $(grep -m1 -e '^cannot' "$out/err" | head -c 120)"
        else
            python3 "$roundtrip" --edits "$out/edits" "$engine" "$file" "$copy" >"$out/edit.found" 2>&1 && : >"$out/edit.found"
            if [ ! -f "$out/edit/reopened.png" ] \
                || ! equal "$(offShare "$out/edit/reopened.png" "$out/edit/shown.png" "$pixels")"; then
                echo shown >>"$out/edit.found"
            fi
            edit=$(classes "$out/edit.found" "$out/tally.edit")
            edit=${edit:-same}
            [ "$edit" = same ] && echo editKept >>"$counts"
            [ "$edit" = same ] || edit="$edit$(told "$out/err" window)"
        fi
    fi
    printf '%-34s %8s %8s %8s %8s | copy: %s | window: %s | edit: %s | %s\n' "$name" "$view" "$export" "$both" "$own" \
        "$trip" "$window" "$edit" "$undrawn" >"$row"
    for column in copy window edit; do
        [ -f "$out/tally.$column" ] && sort -u "$out/tally.$column" >>"$work/tally.$column.$name"
    done
    cat "$counts" >>"$work/counts.$name"
    rm -rf "$out"
}
export -f offShare equal reference classes sameAsRead told measure

mkdir -p "$work/rows" "$work/files"
find -L "$folder" -maxdepth 1 -type f -iname '*.psd' -print0 | sort -z \
    | xargs -0 -r -n 1 -P "${JOBS:-3}" bash -c 'measure "$1"' _
printf '%-34s %8s %8s %8s %8s | %s\n' file view export v~e read "copy | window | edit | not drawn"
cat "$work"/rows/* 2>/dev/null
count() { cat "$work"/counts.* 2>/dev/null | grep -cx "$1"; }
files=$(count file) refused=$(count refused) failed=$(count failed)
read=$((files - refused - failed))
echo "total: $files files, $(count real) with a real composite; equal to it: view $(count viewEqual)," \
     "export $(count exportEqual); view equals export in $(count agree) of $read; refused with a message: $refused;" \
     "not drawn at all: $failed; the engine's read differs from the reference in $(count misread);" \
     "judged by the engine's read alone (*): $(count ownOnly);" \
     "kept whole by psd-copy: $(count kept) of $read (copy refused: $(count copyRefused));" \
     "by the window's open and Save As: $(count windowKept) (refused: $(count windowRefused));" \
     "after edits: $(count editKept)"
for column in copy window edit; do
    echo "files per class, $column:"
    cat "$work"/tally."$column".* 2>/dev/null | sort | uniq -c | sort -rn | head -n 25
done
