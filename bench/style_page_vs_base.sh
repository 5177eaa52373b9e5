#!/bin/sh
# A style-heavy page (one 3000 x 2000 layer under a gradient overlay, aligned with its layer or
# spanning the page, and the same layer without a style) drawn by `inkvane-engine psd-page`
# beside the same tool of an earlier build, runs alternated, medians compared. Prints one row
# per file: ours, base, ours/base (seconds) and the range of the pairs' ratios, then whether
# the two builds draw the page alike.
#   bench/style_page_vs_base.sh <our bin folder> <base bin folder> [pairs]
# Run it under taskset (two cores held by busy loops, or idle cores) to choose the machine.
set -e
OURS="${1:?our bin folder}"
BASE="${2:?base bin folder}"
PAIRS="${3:-${INKVANE_BENCH_PAIRS:-5}}"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QT_LOGGING_RULES="*.debug=false"
FIXTURES="$(cd "$(dirname "$0")/../tools/psd-fixtures" && pwd)"

python3 - "$WORK" "$FIXTURES" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[2])
from make_rich import u8, u16, i16, u32, i32, pad, desc, Obj, Lst, Unt, Enm, Lng, Bol, Rgb, Dbl, Txt, common
from make_merged import block

W, H = 3000, 2000
COLOUR = (225, 153, 51)

def gradient_items(align):
    stop = lambda at, c: Obj('Clrt', [('Clr ', Rgb(*c)), ('Type', Enm('Clry', 'UsrS')), ('Lctn', Lng(at)),
                                      ('Mdpn', Lng(50))])
    opaque = lambda at: Obj('TrnS', [('Opct', Unt('#Prc', 100.0)), ('Lctn', Lng(at)), ('Mdpn', Lng(50))])
    grad = Obj('Grdn', [('Nm  ', Txt('Two')), ('GrdF', Enm('GrdF', 'CstS')), ('Intr', Dbl(4096.0)),
                        ('Clrs', Lst([stop(0, (41, 145, 217)), stop(4096, (250, 230, 100))])),
                        ('Trns', Lst([opaque(0), opaque(4096)]))])
    return [('Grad', grad), ('Angl', Unt('#Ang', 30.0)), ('Type', Enm('GrdT', 'Lnr ')), ('Rvrs', Bol(False)),
            ('Dthr', Bol(False)), ('Algn', Bol(align)), ('Scl ', Unt('#Prc', 80.0)),
            ('Ofst', Obj('Pnt ', [('Hrzn', Unt('#Prc', 10.0)), ('Vrtc', Unt('#Prc', 0.0))]))]

def document(path, align):
    n = W * H
    planes = [u16(0) + bytes([COLOUR[c]]) * n for c in range(3)] + [u16(0) + b'\xff' * n]
    extra = b''
    if align is not None:
        overlay = Obj('GrFl', common('Nrml', 80) + gradient_items(align))
        fx = u32(0) + u32(16) + desc('null', [('Scl ', Unt('#Prc', 100.0)), ('masterFXSwitch', Bol(True)),
                                              ('GrFl', overlay)])
        extra = block(b'lfx2', fx)
    name = b'styled'
    rec = i32(0) + i32(0) + i32(H) + i32(W) + u16(4)
    rec += b''.join(i16(cid) + u32(len(p)) for cid, p in zip((0, 1, 2, -1), planes))
    body = u32(0) + u32(0) + pad(u8(len(name)) + name, 4) + extra
    rec += b'8BIMnorm' + u8(255) + u8(0) + u8(0x08) + u8(0) + u32(len(body)) + body
    info = pad(i16(1) + rec + b''.join(planes), 2)
    section = u32(len(info)) + info + u32(0)
    head = b'8BPS' + u16(1) + b'\0' * 6 + u16(3) + u32(H) + u32(W) + u16(8) + u16(3)
    head += u32(0) + u32(0) + u32(len(section)) + section
    with open(path, 'wb') as f:
        f.write(head + u16(0) + b''.join(bytes([COLOUR[c]]) * n for c in range(3)))

document(os.path.join(sys.argv[1], 'aligned.psd'), True)
document(os.path.join(sys.argv[1], 'page.psd'), False)
document(os.path.join(sys.argv[1], 'plain.psd'), None)
PY

. "$(dirname "$0")/timing.sh"

for file in aligned page plain; do
    : >"$WORK/ours"
    : >"$WORK/base"
    : >"$WORK/ratios"
    i=0
    while [ "$i" -lt "$PAIRS" ]; do
        for who in ours base; do
            bin=$OURS
            [ "$who" = base ] && bin=$BASE
            rm -rf "$WORK/out-$who"
            mkdir -p "$WORK/out-$who"
            timed "$bin/inkvane-engine" psd-page "$WORK/$file.psd" "$WORK/out-$who" >"$WORK/last-$who"
            cat "$WORK/last-$who" >>"$WORK/$who"
        done
        echo "$(cat "$WORK/last-ours") / $(cat "$WORK/last-base")" | bc -l >>"$WORK/ratios"
        i=$((i + 1))
    done
    ours=$(median <"$WORK/ours")
    base=$(median <"$WORK/base")
    low=$(sort -n "$WORK/ratios" | head -n1)
    high=$(sort -n "$WORK/ratios" | tail -n1)
    same=same
    cmp -s "$WORK/out-ours/export.png" "$WORK/out-base/export.png" || same="drawn apart"
    printf '%-8s  %.3f  %.3f  %.2f (%.2f-%.2f)  %s\n' "$file" "$ours" "$base" "$(echo "$ours / $base" | bc -l)" \
        "$low" "$high" "$same"
done
