#!/usr/bin/env python3
"""Writes psd/: damaged and hostile layered documents made from one small sound one
(two RGB layers, run-length channels, a resolution resource, a composite)."""
import os, struct, sys, zlib

def be16(v): return struct.pack('>H', v & 0xFFFF)
def be32(v): return struct.pack('>I', v & 0xFFFFFFFF)

def packbits_literal(row):
    out = bytearray()
    for i in range(0, len(row), 128):
        chunk = row[i:i + 128]
        out += bytes([len(chunk) - 1]) + chunk
    return bytes(out)

def channel(width, height, value):
    rows = [packbits_literal(bytes([value]) * width) for _ in range(height)]
    return be16(1) + b''.join(be16(len(r)) for r in rows) + b''.join(rows)

def record(top, left, bottom, right, name, channels):
    out = be32(top) + be32(left) + be32(bottom) + be32(right) + be16(len(channels))
    for cid, data in channels:
        out += struct.pack('>h', cid) + be32(len(data))
    pascal = bytes([len(name)]) + name
    pascal += b'\0' * (-len(pascal) % 4)
    extra = be32(0) + be32(0) + pascal
    return out + b'8BIMnorm' + bytes([255, 0, 0, 0]) + be32(len(extra)) + extra

def document(width=8, height=8, layers=None, composite=None):
    layers = layers if layers is not None else [
        ((0, 0, 8, 8), b'one', 10), ((2, 2, 6, 6), b'two', 200)]
    records, data = b'', b''
    for (top, left, bottom, right), name, value in layers:
        chans = [(c, channel(right - left, bottom - top, value)) for c in (0, 1, 2, -1)]
        records += record(top, left, bottom, right, name, chans)
        data += b''.join(d for _, d in chans)
    info = be16(len(layers)) + records + data
    info += b'\0' * (len(info) % 2)
    section = be32(len(info)) + info + be32(0)
    resources = b'8BIM' + be16(1005) + be16(0) + be32(16) + be32(72 << 16) + be16(1) + be16(1) + be32(72 << 16) + be16(1) + be16(1)
    head = b'8BPS' + be16(1) + b'\0' * 6 + be16(3) + be32(height) + be32(width) + be16(8) + be16(3)
    head += be32(0) + be32(len(resources)) + resources
    if composite is None:
        composite = be16(0) + b'\x80' * (width * height * 3)
    return head, be32(len(section)) + section, composite

def main(folder):
    os.makedirs(folder, exist_ok=True)
    head, layers, composite = document()
    good = head + layers + composite
    resources_at, layers_at, composite_at = 30, len(head), len(head) + len(layers)
    files = {
        'cut-header.psd': good[:20],
        'cut-resources.psd': good[:resources_at + 6],
        'cut-layers.psd': good[:layers_at + 2],
        'cut-records.psd': good[:layers_at + 40],
        'cut-composite.psd': good[:composite_at + 1],
        'cut-60-percent.psd': good[:len(good) * 6 // 10],
        'layer-count-past-bytes.psd': good[:layers_at + 8] + be16(30000) + good[layers_at + 10:],
        'layer-info-past-section.psd': good[:layers_at + 4] + be32(len(good)) + good[layers_at + 8:],
        'resource-past-section.psd': good[:resources_at + 12] + be32(1 << 30) + good[resources_at + 16:],
        'negative-bounds.psd': good[:layers_at + 18] + be32(-5) + good[layers_at + 22:],
        'layer-side-past-limit.psd': good[:layers_at + 22] + be32(1 << 30) + good[layers_at + 26:],
        'side-past-limit.psd': good[:14] + be32(2) + be32(31000) + good[22:],
    }
    # A literal run of 8 bytes declared inside a 5-byte row of 4 samples.
    h, l, c = document(layers=[((0, 0, 1, 4), b'row', 1)])
    start = l.find(b'\x00\x01\x00\x05\x03')  # compression 1, a 5-byte row
    assert start > 0
    files['overlong-packed-row.psd'] = h + l[:start + 4] + b'\x07' + l[start + 5:] + c
    # A composite that inflates far past its planes.
    h, l, c = document(width=64, height=64, layers=[], composite=be16(2) + zlib.compress(b'\0' * 50_000_000, 9))
    files['zip-bomb.psd'] = h + l + c
    for name, data in files.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)

if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), 'psd'))
