#!/usr/bin/env python3
"""Checks that the product's rooms depend one way.

A room is a top-level folder's own files, or one of its sub-folders (with
everything below it). Product code may include a room only where no path of
includes leads back, and never includes the tests. Prints every cycle and
every include of the tests, and exits 1 when there is one.
"""
import os
import re
import sys

PRODUCT = ("core", "sound", "generated", "port", "soundtrack", "launcher", "tools")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def room_of(path):
    parts = path.split("/")
    return parts[0] if len(parts) == 2 else parts[0] + "/" + parts[1]


def scan(root):
    edges = {}
    into_tests = []
    for top in PRODUCT:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if not name.endswith((".h", ".cpp", ".c", ".inc")):
                    continue
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                source_room = room_of(rel)
                with open(full, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for target in INCLUDE.findall(text):
                    if target.startswith("tests/"):
                        into_tests.append(f"{rel} includes {target}")
                        continue
                    if "/" not in target or target.split("/")[0] not in PRODUCT:
                        continue  # folder-relative, generated or third-party
                    target_room = room_of(target)
                    if target_room != source_room:
                        edges.setdefault(source_room, {}).setdefault(target_room, rel + " -> " + target)
    return edges, into_tests


def cycles(edges):
    """Every strongly connected group of more than one room (Tarjan)."""
    index, low, stack, on_stack, groups, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in edges.get(v, {}):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for v in sorted(set(edges) | {w for t in edges.values() for w in t}):
        if v not in index:
            visit(v)
    return groups


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    sys.setrecursionlimit(10000)
    missing = [top for top in PRODUCT if not os.path.isdir(os.path.join(root, top))]
    if missing:
        print("no such folder under", root + ":", ", ".join(missing))
        return 1
    edges, into_tests = scan(root)
    failed = False
    if not edges:
        print("no include between rooms found: nothing was checked")
        return 1
    for line in into_tests:
        print("product code includes the tests:", line)
        failed = True
    for group in cycles(edges):
        failed = True
        print("rooms that include each other:", ", ".join(group))
        for a in group:
            for b, example in sorted(edges.get(a, {}).items()):
                if b in group:
                    print(f"  {a} -> {b}  (e.g. {example})")
    if not failed:
        print(f"{len(edges)} rooms, every dependency one way")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
