#!/usr/bin/env python3
"""The largest circles of product classes that include each other.

A class is one unit: the X.h/X.cpp pair of a base name. A unit points at every product unit
whose header one of its files includes; a circle is a strongly connected component of that
graph. Prints the size of the largest components (files and units) and their members.

    tools/include-circles.py [--top N] [--root DIR]
"""

import argparse
import os
import re
import sys
from collections import defaultdict

PRODUCT_FOLDERS = ("app", "canvas", "mainwindow", "panels", "cloud", "ai", "materials", "community",
                   "batch", "transfer", "viewer", "engine", "platform", "plugins")
SOURCE_SUFFIXES = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]', re.MULTILINE)


def product_files(root):
    for folder in PRODUCT_FOLDERS:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(directory, name)


def base_name(path):
    return os.path.splitext(os.path.basename(path))[0]


def build_graph(root):
    paths = list(product_files(root))
    headers = {base_name(path) for path in paths if path.endswith(".h")}
    files = defaultdict(list)
    for path in paths:
        files[base_name(path)].append(os.path.relpath(path, root))
    edges = defaultdict(set)
    for unit, paths in files.items():
        for path in paths:
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                for include in INCLUDE.findall(source.read()):
                    name = os.path.basename(include)
                    target = os.path.splitext(name)[0]
                    if name.endswith(".h") and target in headers and target != unit:
                        edges[unit].add(target)
    return files, edges


def strong_components(nodes, edges):
    """Tarjan's algorithm, iterative so that a deep include chain cannot overflow the stack."""
    index = {}
    low = {}
    on_stack = set()
    stack = []
    components = []
    counter = 0
    for start in nodes:
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                components.append(sorted(component))
    return components


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--top", type=int, default=3, help="how many components to list")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    arguments = parser.parse_args()

    files, edges = build_graph(arguments.root)
    components = [c for c in strong_components(sorted(files), edges) if len(c) > 1]
    components.sort(key=lambda c: (-sum(len(files[u]) for u in c), c))
    if not components:
        print("no circles")
        return 0
    for rank, component in enumerate(components[: arguments.top], 1):
        file_count = sum(len(files[u]) for u in component)
        print(f"#{rank}: {file_count} files in {len(component)} units")
        for unit in component:
            print(f"  {unit}: {' '.join(sorted(files[unit]))}")
    largest = components[0]
    print(f"largest: {sum(len(files[u]) for u in largest)} files in {len(largest)} units")
    return 0


if __name__ == "__main__":
    sys.exit(main())
