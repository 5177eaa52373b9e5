#!/usr/bin/env python3
"""Compares the layer records of two PSD files as `inkvane-engine psd-info` reads them:
   tools/psd-roundtrip.py [--window] <inkvane-engine> <first.psd> <second.psd>
Prints "same", or the properties that differ (at most five), one a line; exit 1 then.
Compared: header (size, channels, depth, mode), resolution, light angle, profile, and per
layer in file order kind, name, nesting, bounds, blend, opacities, flags, masks and their
parameters, vector masks, blocks kept as read, adjustment blocks, text, effects, layer ids and
the pixels of each layer and mask. --window (the window's Save As) compares the same: Save As
and psd-copy write through one writer."""
import json
import os
import subprocess
import sys

# What a read measures rather than what the file holds.
IGNORED = {"readMs", "peakKb", "warnings"}
MAX_SHOWN = 5


def info(engine, path):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    out = subprocess.run([engine, "psd-info", path, "--pixels"], capture_output=True, env=env, timeout=600)
    if out.returncode != 0:
        raise RuntimeError(out.stderr.decode(errors="replace").strip()[:200])
    tree = json.loads(out.stdout)
    return {k: v for k, v in tree.items() if k not in IGNORED}


def differences(a, b, where="", ignored=()):
    if isinstance(a, dict) and isinstance(b, dict):
        for key in sorted(set(a) | set(b)):
            path = f"{where}.{key}" if where else key
            if not any(path == skip or path.endswith(skip) for skip in ignored):
                yield from differences(a.get(key), b.get(key), path, ignored)
    elif isinstance(a, list) and isinstance(b, list) and len(a) == len(b):
        for i, (x, y) in enumerate(zip(a, b)):
            name = x.get("name") if isinstance(x, dict) else None
            yield from differences(x, y, f"{where}[{name if name is not None else i}]", ignored)
    elif isinstance(a, float) or isinstance(b, float):
        if a is None or b is None or abs(float(a) - float(b)) > 1e-4:
            yield f"{where}: {a} -> {b}"
    elif where.endswith(".lyid") and a == 0:
        return  # a file without layer ids gets them
    elif a != b:
        if isinstance(a, list) and isinstance(b, list):
            yield f"{where}: {len(a)} entries -> {len(b)}"
        else:
            yield f"{where}: {str(a)[:60]} -> {str(b)[:60]}"


def main():
    args = sys.argv[1:]
    if args and args[0] == "--window":
        args = args[1:]
    if len(args) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    engine, first, second = args
    try:
        found = list(differences(info(engine, first), info(engine, second)))
    except (RuntimeError, ValueError, subprocess.TimeoutExpired) as error:
        print(f"unreadable: {error}")
        return 1
    if not found:
        print("same")
        return 0
    for line in found[:MAX_SHOWN]:
        print(line)
    if len(found) > MAX_SHOWN:
        print(f"... {len(found) - MAX_SHOWN} more")
    return 1


if __name__ == "__main__":
    sys.exit(main())
