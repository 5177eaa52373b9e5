"""Reads what a PSD file stores, byte for byte, without our engine: the image resources, the
layer records with their blocks, and the file's own blocks after the layers. Used by
tools/psd-roundtrip.py to compare a file with its copy."""
import struct

# Blocks whose length is eight bytes wide in the large format.
WIDE = {b"LMsk", b"Lr16", b"Lr32", b"Layr", b"Mt16", b"Mt32", b"Mtrn", b"Alph", b"FMsk", b"lnk2",
        b"FEid", b"FXid", b"PxSD"}
SIGNATURES = (b"8BIM", b"8B64")


class Raw:
    def __init__(self):
        self.header = {}
        self.resources = []   # (id, bytes)
        self.records = []     # dicts
        self.blocks = []      # the file's own blocks: (key, bytes)
        self.globalMask = b""


class Reader:
    def __init__(self, data, psb):
        self.d = data
        self.p = 0
        self.psb = psb

    def take(self, n):
        if n < 0 or self.p + n > len(self.d):
            raise ValueError(f"short file at {self.p} (+{n})")
        out = self.d[self.p:self.p + n]
        self.p += n
        return out

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack(">H", self.take(2))[0]

    def i16(self):
        return struct.unpack(">h", self.take(2))[0]

    def u32(self):
        return struct.unpack(">I", self.take(4))[0]

    def i32(self):
        return struct.unpack(">i", self.take(4))[0]

    def length(self, wide=True):
        return struct.unpack(">Q", self.take(8))[0] if self.psb and wide else self.u32()


def blocks(r, end):
    """The additional-information blocks up to end, as (key, bytes)."""
    out = []
    while end - r.p >= 12:
        sig = r.take(4)
        # Some writers pad to four bytes without counting it.
        while sig not in SIGNATURES and sig.startswith(b"\0") and end - r.p >= 9:
            sig = sig[1:] + r.take(1)
        if sig not in SIGNATURES:
            break
        key = r.take(4)
        n = r.length(key in WIDE)
        if n > end - r.p:
            raise ValueError(f"block {key} of {n} bytes past its end")
        out.append((key.decode("latin-1"), r.take(n)))
    r.p = end
    return out


def record(r):
    rec = {}
    top, left, bottom, right = (r.i32() for _ in range(4))
    rec["bounds"] = (left, top, right, bottom)
    count = r.u16()
    rec["channels"] = []
    for _ in range(count):
        cid = r.i16()
        rec["channels"].append((cid, r.length()))
    if r.take(4) != b"8BIM":
        raise ValueError("record without blend signature")
    rec["blend"] = r.take(4).decode("latin-1")
    rec["opacity"] = r.u8()
    rec["clipping"] = r.u8()
    rec["flags"] = r.u8()
    r.u8()
    extra = r.u32()
    end = r.p + extra
    n = r.u32()
    rec["mask"] = r.take(n)
    n = r.u32()
    rec["ranges"] = r.take(n)
    n = r.u8()
    rec["name"] = r.take(n)
    r.take((4 - (n + 1) % 4) % 4)
    rec["blocks"] = blocks(r, end)
    return rec


def layers(r, end, raw):
    count = abs(r.i16())
    for _ in range(count):
        raw.records.append(record(r))
    r.p = end


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"8BPS":
        raise ValueError("not a PSD file")
    version = struct.unpack(">H", data[4:6])[0]
    r = Reader(data, version == 2)
    r.take(12)
    raw = Raw()
    channels, height, width, depth, mode = struct.unpack(">HIIHH", r.take(14))
    raw.header = {"channels": channels, "width": width, "height": height, "depth": depth, "mode": mode,
                  "psb": version == 2}
    raw.header["colourData"] = r.take(r.u32())
    end = r.u32() + r.p
    while end - r.p >= 12:
        if r.take(4) != b"8BIM":
            break
        rid = r.u16()
        n = r.u8()
        r.take(n + (1 - n % 2))
        size = r.u32()
        raw.resources.append((rid, r.take(size)))
        r.take(size % 2)
    r.p = end
    total = r.length()
    end = r.p + total
    if total:
        info = r.length()
        infoEnd = r.p + info
        if info:
            layers(r, infoEnd, raw)
        r.p = infoEnd
        if end - r.p >= 4:
            n = r.u32()
            raw.globalMask = r.take(n)
        for key, data in blocks(r, end):
            if key in ("Lr16", "Lr32", "Layr"):
                sub = Reader(data, r.psb)
                layers(sub, len(data), raw)
            else:
                raw.blocks.append((key, data))
    return raw
