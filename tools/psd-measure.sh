#!/bin/bash
# Measures how the page draws each PSD of a folder against the file's own picture:
#   tools/psd-measure.sh <folder> [build folder]
# For each file: the share of pixels off by more than 10 % (ImageMagick's
# `compare -metric AE -fuzz 10%`, over white) for the view and the PNG export against the
# file's stored picture (where it stores a real one, else "-"), view against export, the
# engine's own read of the stored picture against it, and what the file holds that the page
# does not draw. Equal means at most 0.1 % of the pixels off. Then one total line.
# The stored picture is read by readers that are not ours: ImageMagick, else Pillow
# (python3-pil); 32-bit light and CMYK ink go to sRGB through the file's profile (else
# linear sRGB, the default CMYK one). A file neither reads is judged by the engine's read
# and marked "*". A file the engine refuses with a message is counted apart from one it
# fails on without (crash, time-out). The round-trip column copies the file with the
# engine's writer (psd-copy) and reads the copy again: "same" when its layer records, their
# blocks and every layer's and mask's pixels equal the file's (tools/psd-roundtrip.py) and
# its page draws as the file's did, else what changed ("records", "picture", "refused" when
# the writer would not copy it, with its message). The window column does the same through
# the application's open (text kept as text) and Save As (`inkvane-psd-resave`; "-" when
# that is not built), compared alike. Needs the built `inkvane-engine` (its psd-page,
# psd-copy and psd-info commands) and python3.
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

roundtrip=$(dirname "$0")/psd-roundtrip.py
# Another build's writer may make the copies (PSD_COPY_ENGINE), read by this one.
copier=${PSD_COPY_ENGINE:-$engine}
files=0 real=0 viewEqual=0 exportEqual=0 agree=0 refused=0 failed=0 ownOnly=0 misread=0 kept=0 copyRefused=0
windowKept=0 windowRefused=0

# Whether the copy $2 of $1 has its records and draws as $1 did (its page in $3, the file's
# view in $4): "same", else what changed. $5: psd-roundtrip.py's --window, or nothing.
sameAsRead() {
    local records
    records=$(python3 "$roundtrip" ${5:-} "$engine" "$1" "$2" | head -n 2 | tr '\n' ' ')
    if [ "${records% }" != same ]; then
        echo "records: ${records% }"
    elif ! QT_QPA_PLATFORM=offscreen timeout 600 "$engine" psd-page "$2" "$3" >/dev/null 2>&1 \
        || ! equal "$(offShare "$3/view.png" "$4" "$pixels")"; then
        echo picture
    else
        echo same
    fi
}

# What a copier said beyond the engine's own chatter, as " (told: ...)"; of the window's
# log only its "told: " lines.
told() {
    local said
    if [ "${2:-}" = window ]; then
        said=$(sed -n 's/^told: //p' "$1" | head -c 120 | tr '\n' ' ')
    else
        said=$(grep -v -e '^psd: ' -e '^QStandardPaths' "$1" | head -c 120 | tr '\n' ' ')
    fi
    [ -n "$said" ] && echo " (told: $said)"
}

printf '%-34s %8s %8s %8s %8s %-9s | %-9s | %s\n' file view export v~e read "round-trip" window "not drawn"
while IFS= read -r -d '' file; do
    name=$(basename "$file")
    out=$work/$name
    files=$((files + 1))
    report=$(QT_QPA_PLATFORM=offscreen timeout 600 "$engine" psd-page "$file" "$out" 2>"$work/err")
    status=$?
    if [ $status -eq 1 ] && grep -q '^cannot read' "$work/err"; then
        refused=$((refused + 1))
        printf '%-34s refused: %s\n' "$name" "$(grep -m1 '^cannot read' "$work/err" | sed 's/^cannot read [^:]*: //' | head -c 160)"
        continue
    fi
    if [ $status -ne 0 ] || [ -z "$report" ]; then
        failed=$((failed + 1))
        why="exit $status"
        [ $status -ge 128 ] && why="crash (signal $((status - 128)))"
        [ $status -eq 124 ] && why="over 600 s"
        printf '%-34s %s: %s\n' "$name" "$why" "$(head -c 200 "$work/err" | tr '\n' ' ')"
        continue
    fi
    width=$(sed -n 's/.*"width":\([0-9]*\).*/\1/p' <<<"$report")
    height=$(sed -n 's/.*"height":\([0-9]*\).*/\1/p' <<<"$report")
    pixels=$((width * height))
    undrawn=$(sed -n 's/.*"undrawn":\[\([^]]*\)\].*/\1/p' <<<"$report" | sed 's/","/, /g; s/"//g')
    view=- export=- own=-
    if [ -f "$out/composite.png" ]; then
        real=$((real + 1))
        truth=$out/reference.png
        if reference "$file" "$truth"; then
            own=$(offShare "$out/composite.png" "$truth" "$pixels")
            equal "$own" || misread=$((misread + 1))
        else
            truth=$out/composite.png
            ownOnly=$((ownOnly + 1))
            own="*"
        fi
        view=$(offShare "$out/view.png" "$truth" "$pixels")
        export=$(offShare "$out/export.png" "$truth" "$pixels")
        equal "$view" && viewEqual=$((viewEqual + 1))
        equal "$export" && exportEqual=$((exportEqual + 1))
    fi
    both=$(offShare "$out/view.png" "$out/export.png" "$pixels")
    equal "$both" && agree=$((agree + 1))
    # Round trip through the engine's writer: the records and the page drawn from the copy.
    copy=$work/copy-$name
    if ! QT_QPA_PLATFORM=offscreen timeout 600 "$copier" psd-copy "$file" "$copy" 2>"$work/err" >/dev/null; then
        trip="refused: $(head -c 120 "$work/err" | tr '\n' ' ')"
        copyRefused=$((copyRefused + 1))
    else
        trip=$(sameAsRead "$file" "$copy" "$out/copy" "$out/view.png")
        [ "$trip" = same ] && kept=$((kept + 1))
        [ "$trip" = same ] || trip="$trip$(told "$work/err")"
    fi
    rm -rf "$copy" "$out/copy"
    # The same through the window's open and Save As.
    window=-
    if [ -x "$resave" ]; then
        if ! timeout 600 "$resave" "$file" "$copy" 2>"$work/err" >/dev/null; then
            window="refused: $(grep -m1 -e '^cannot' "$work/err" | head -c 120)"
            windowRefused=$((windowRefused + 1))
        else
            window=$(sameAsRead "$file" "$copy" "$out/copy" "$out/view.png" --window)
            [ "$window" = same ] && windowKept=$((windowKept + 1))
            [ "$window" = same ] || window="$window$(told "$work/err" window)"
        fi
    fi
    printf '%-34s %8s %8s %8s %8s %-9s | %-9s | %s\n' "$name" "$view" "$export" "$both" "$own" "$trip" "$window" "$undrawn"
    rm -rf "$out" "$copy"
done < <(find "$folder" -maxdepth 1 -type f -iname '*.psd' -print0 | sort -z)
echo "total: $files files, $real with a real composite; equal to it: view $viewEqual, export $exportEqual;" \
     "view equals export in $agree of $((files - refused - failed)); refused with a message: $refused;" \
     "not drawn at all: $failed; the engine's read differs from the reference in $misread;" \
     "judged by the engine's read alone (*): $ownOnly;" \
     "round trip keeps records and picture: $kept of $((files - refused - failed)) (copy refused with a message: $copyRefused);" \
     "through the window's open and Save As: $windowKept (refused: $windowRefused)"
