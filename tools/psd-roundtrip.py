#!/usr/bin/env python3
"""Compares a PSD file with its copy:
   tools/psd-roundtrip.py [--window] [--edits <file>] <inkvane-engine> <first.psd> <second.psd>
Prints "same", or what differs, one class a line ("lost block vogk [3: Ellipse 1, ...]");
exit 1 then.
Compared byte for byte as the files store them (tools/psd_raw.py, not our reader): the
header, every image resource by id, the global mask, every block after the layers by key,
and per layer record in file order its bounds, channel ids, blend key, opacity, clipping,
flags, mask and blending-range bytes, name, and every block by key. Then, as our engine
decodes them (`inkvane-engine psd-info --pixels`), every layer's and mask's pixels.
Normalised, and only so: block order within a record; zero bytes at a block's end (writers pad
to two or four bytes); whether a Unicode name counts a terminating zero; the channels' order and
stored lengths (compression); the thumbnail resources, which a writer draws anew, by presence (a file
without one gets one, as a layer without an id gets one);
of the version resource, its version and flattened-picture flag (the writer names itself).
--edits names the lines `inkvane-psd-resave --edit` printed: a moved layer's bounds (and its
mask's) are expected shifted by --shift (default 3,2), the blocks that hold a position
(outlines, text, placed pictures) are then compared by presence, and a pattern overlay or
stroke linked to its layer is expected with its origin on the page moved as far; an adjustment's blend key is
expected as printed; an edited text's bounds are not compared, its type block and pixels by
presence; a file without layers whose picture was moved is expected back with that picture as
its one layer, moved. --window is kept for
callers: Save As and psd-copy write through one writer."""
import json
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import psd_raw  # noqa: E402

THUMBNAILS = {1033, 1036}
# The version resource: its version and whether the flattened picture is real; the writer's
# name after them is the writer's own.
VERSION = 1057
VERSION_HEAD = 5
# Blocks that hold where a layer's content is: they follow a move.
PLACED = {"vmsk", "vsms", "vogk", "TySh", "SoLd", "SoLE", "PlLd", "artb", "artd", "abdd", "vstk", "sn2P"}
SHOWN_NAMES = 3
# Resource ids are short: more of them are shown.
SHOWN_IDS = 30


def digests(engine, path):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([engine, "psd-info", path, "--pixels"], capture_output=True, env=env, timeout=600)
    if out.returncode != 0:
        raise RuntimeError(out.stderr.decode(errors="replace").strip()[:200])
    return [(r.get("pixels"), r.get("maskPixels")) for r in json.loads(out.stdout).get("records", [])]


def unpadded(data):
    return data.rstrip(b"\0")


def normalised(key, data):
    """A block's bytes as compared: without the zero bytes a writer pads with, and a Unicode
    name without the terminating zero some writers count."""
    if key == "luni" and len(data) >= 4:
        n = struct.unpack(">I", data[:4])[0]
        return data[4:4 + 2 * n].decode("utf-16-be", errors="replace").rstrip("\0").encode()
    return unpadded(data)


def parameterBytes(flags):
    return 1 + (flags & 1) + (8 if flags & 2 else 0) + (1 if flags & 4 else 0) + (8 if flags & 8 else 0)


def shiftedMask(mask, dx, dy):
    """The mask record moved: its rectangle, and the raster mask's after it where the record
    has both parts (told apart as our reader does)."""
    PART = 18
    REAL_RECT = 20
    HAS_PARAMETERS = 0x10

    def moved(data, at):
        top, left, bottom, right = struct.unpack(">4i", data[at:at + 16])
        if bottom <= top or right <= left:
            return data
        return data[:at] + struct.pack(">4i", top + dy, left + dx, bottom + dy, right + dx) + data[at + 16:]
    if len(mask) < 16:
        return mask
    rest = len(mask) - PART
    real = rest >= PART and not (mask[PART - 1] & HAS_PARAMETERS and rest - parameterBytes(mask[PART]) < PART)
    mask = moved(mask, 0)
    return moved(mask, REAL_RECT) if real and len(mask) >= REAL_RECT + 16 else mask


class Found:
    """Differences by class, with the layers each was seen on."""

    def __init__(self):
        self.classes = {}

    def add(self, what, where=None):
        self.classes.setdefault(what, [])
        if where is not None:
            self.classes[what].append(where)

    def lines(self):
        for what, where in self.classes.items():
            if where:
                shown = SHOWN_IDS if what.endswith("resources") else SHOWN_NAMES
                names = ", ".join(where[:shown]) + (", ..." if len(where) > shown else "")
                yield f"{what} [{len(where)}: {names}]"
            else:
                yield what


# The effect blocks, whose pattern overlays and pattern strokes place their pattern on the page.
EFFECTS = {"lfx2", "lmfx", "lfxs"}
PATTERNED = {"patternFill", "patternFillMulti", "FrFX", "frameFXMulti"}


class Descriptor:
    """Walks a descriptor for where each pattern overlay's origin is stored."""

    def __init__(self, data):
        self.d, self.p = data, 0

    def u32(self):
        value = struct.unpack(">I", self.d[self.p:self.p + 4])[0]
        self.p += 4
        return value

    def skip(self, n):
        self.p += n

    def key(self):
        n = self.u32()
        self.p += n or 4
        return self.d[self.p - (n or 4):self.p].decode("latin-1")

    def descriptor(self, found, pattern=False):
        """Reads one descriptor; inside a pattern overlay or stroke (`pattern`), its origin joins
        `found` while the effect is in the style and linked to its layer."""
        self.skip(2 * self.u32())
        self.key()
        linked, present, origin = False, True, None
        for _ in range(self.u32()):
            key, kind = self.key(), self.d[self.p:self.p + 4].decode("latin-1")
            self.p += 4
            if pattern and key == "phase" and kind == "Objc":
                origin = self.point()
                continue
            if pattern and key in ("Algn", "Lnkd") and kind == "bool":
                linked = self.d[self.p] != 0
            if pattern and key == "present" and kind == "bool":
                present = self.d[self.p] != 0
            self.item(kind, found, key in PATTERNED)
        if linked and present and origin:
            found.append(origin)
        return found

    def item(self, kind, found, pattern=False):
        if kind in ("Objc", "GlbO"):
            self.descriptor(found, pattern)
        elif kind == "VlLs":
            for _ in range(self.u32()):
                self.p += 4
                self.item(self.d[self.p - 4:self.p].decode("latin-1"), found, pattern)
        elif kind in ("doub", "comp"):
            self.p += 8
        elif kind == "UntF":
            self.p += 12
        elif kind == "long":
            self.p += 4
        elif kind == "bool":
            self.p += 1
        elif kind == "enum":
            self.key(), self.key()
        elif kind in ("type", "GlbC"):
            self.skip(2 * self.u32())
            self.key()
        elif kind == "TEXT":
            self.skip(2 * self.u32())
        elif kind in ("tdta", "alis"):
            self.skip(self.u32())
        else:
            raise ValueError(f"descriptor item {kind!r}")

    def point(self):
        """Offsets of a point's across and down numbers."""
        self.skip(2 * self.u32())
        self.key()
        where = {}
        for _ in range(self.u32()):
            key, kind = self.key().strip(), self.d[self.p:self.p + 4].decode("latin-1")
            self.p += 4
            if kind == "UntF":
                self.p += 4
            elif kind != "doub":
                raise ValueError(f"point item {kind!r}")
            where[key] = self.p
            self.p += 8
        return where


def movedPatterns(data, dx, dy):
    """An effect block as a move leaves it: a pattern linked to its layer keeps to it, and its
    origin, stored as a place on the page, moves as far."""
    try:
        walk = Descriptor(data[8:])
        found = walk.descriptor([])
    except (ValueError, struct.error, IndexError):
        return data
    out = bytearray(data)
    for where in found:
        for key, by in (("Hrzn", dx), ("Vrtc", dy)):
            if key in where:
                at = 8 + where[key]
                value = struct.unpack(">d", out[at:at + 8])[0]
                out[at:at + 8] = struct.pack(">d", value + by)
    return bytes(out)


def compareBlocks(found, first, second, where, placed=()):
    def byKey(blocks):
        keyed = {}
        for key, data in blocks:
            keyed.setdefault(key, []).append(normalised(key, data))
        return keyed
    a, b = byKey(first), byKey(second)
    for key in sorted(set(a) | set(b)):
        x, y = a.get(key, []), b.get(key, [])
        if len(x) > len(y):
            found.add(f"lost block {key}", where)
        elif len(y) > len(x):
            # A layer read without an id gets one.
            if key != "lyid" or x:
                found.add(f"added block {key}", where)
        elif x != y and key not in placed:
            found.add(f"changed block {key}", where)


def edits(path):
    moved, blends, texts = set(), {}, set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("edit: moved "):
                moved.add(line[len("edit: moved "):])
            elif line.startswith("edit: blend "):
                name, _, key = line[len("edit: blend "):].partition("\t")
                blends[name] = key
            elif line.startswith("edit: text "):
                texts.add(line[len("edit: text "):])
    return moved, blends, texts


def layerName(rec):
    """The layer's name as the page names it: without the terminating zero some writers
    count in the Unicode name."""
    for key, data in rec["blocks"]:
        if key == "luni" and len(data) >= 4:
            n = struct.unpack(">I", data[:4])[0]
            return data[4:4 + 2 * n].decode("utf-16-be", errors="replace").rstrip("\0")
    return rec["name"].decode("latin-1")


def flatPictureMoved(a, b, moved, shift):
    """Whether a file without layers came back with its one picture moved, as a layer of the
    page's size: what a moved picture must become."""
    if a.records or len(b.records) != 1 or layerName(b.records[0]) not in moved:
        return False
    dx, dy = shift
    return b.records[0]["bounds"] == (dx, dy, a.header["width"] + dx, a.header["height"] + dy)


def compare(engine, first, second, changes, shift):
    found = Found()
    a, b = psd_raw.read(first), psd_raw.read(second)
    for key in ("width", "height", "channels", "depth", "mode", "psb", "colourData"):
        if a.header[key] != b.header[key]:
            found.add(f"changed header {key}")
    ra, rb = dict(a.resources), dict(b.resources)
    for rid in sorted(set(ra) | set(rb)):
        if rid not in rb:
            found.add("lost resources", str(rid))
        elif rid not in ra:
            if rid not in THUMBNAILS:
                found.add("added resources", str(rid))
        elif rid == VERSION:
            if ra[rid][:VERSION_HEAD] != rb[rid][:VERSION_HEAD]:
                found.add("changed resources", str(rid))
        elif rid not in THUMBNAILS and unpadded(ra[rid]) != unpadded(rb[rid]):
            found.add("changed resources", str(rid))
    if unpadded(a.globalMask) != unpadded(b.globalMask):
        found.add("changed global mask")
    compareBlocks(found, a.blocks, b.blocks, None)
    moved, blends, texts = changes
    if len(a.records) != len(b.records):
        if not flatPictureMoved(a, b, moved, shift):
            found.add(f"layer records {len(a.records)} -> {len(b.records)}")
        return found
    pa, pb = digests(engine, first), digests(engine, second)
    for i, (x, y) in enumerate(zip(a.records, b.records)):
        name = layerName(x)
        dx, dy = shift if name in moved else (0, 0)
        bounds, mask = x["bounds"], x["mask"]
        if (dx or dy) and bounds[2] > bounds[0] and bounds[3] > bounds[1]:
            bounds = (bounds[0] + dx, bounds[1] + dy, bounds[2] + dx, bounds[3] + dy)
        # An adjustment has no bounds of its own; its mask moves with it all the same.
        if dx or dy:
            mask = shiftedMask(mask, dx, dy)
        # New words take their own room.
        if bounds != y["bounds"] and name not in texts:
            found.add("changed bounds", name)
        if sorted(c for c, _ in x["channels"]) != sorted(c for c, _ in y["channels"]):
            found.add("changed channels", name)
        if blends.get(name, x["blend"]) != y["blend"]:
            found.add("changed blend", name)
        for field in ("opacity", "clipping", "flags", "ranges", "name"):
            if x[field] != y[field]:
                found.add(f"changed {field}", name)
        if unpadded(mask) != unpadded(y["mask"]):
            found.add("changed mask record", name)
        placed = PLACED if (dx or dy) else set()
        if name in texts:
            placed = placed | {"TySh"}
        blocks = x["blocks"]
        if dx or dy:
            blocks = [(key, movedPatterns(data, dx, dy) if key in EFFECTS else data) for key, data in blocks]
        compareBlocks(found, blocks, y["blocks"], name, placed)
        if i < len(pa) and i < len(pb) and name not in texts:
            if pa[i][0] != pb[i][0]:
                found.add("changed pixels", name)
            if pa[i][1] != pb[i][1]:
                found.add("changed mask pixels", name)
    return found


def main():
    args = sys.argv[1:]
    changes, shift = (set(), {}, set()), (3, 2)
    while args and args[0].startswith("--"):
        if args[0] == "--window":
            args = args[1:]
        elif args[0] == "--edits" and len(args) > 1:
            changes, args = edits(args[1]), args[2:]
        elif args[0] == "--shift" and len(args) > 1:
            shift, args = tuple(int(v) for v in args[1].split(",")), args[2:]
        else:
            break
    if len(args) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    engine, first, second = args
    try:
        found = list(compare(engine, first, second, changes, shift).lines())
    except (RuntimeError, ValueError, struct.error, subprocess.TimeoutExpired) as error:
        print(f"unreadable: {error}")
        return 1
    if not found:
        print("same")
        return 0
    for line in found:
        print(line)
    return 1


if __name__ == "__main__":
    sys.exit(main())
