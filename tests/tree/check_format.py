#!/usr/bin/env python3
"""Checks that every C and C++ file of the tree is as clang-format leaves it.

Usage: check_format.py CLANG_FORMAT SOURCE_DIR. Prints the files that are not
and exits 1 when there is one.
"""
import os
import subprocess
import sys

FOLDERS = ("core", "sound", "generated", "port", "soundtrack", "launcher", "tools", "tests", "bench", "fuzz")


def main():
    tool, root = sys.argv[1], sys.argv[2]
    files = []
    for top in FOLDERS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            files += [os.path.join(folder, n) for n in names if n.endswith((".cpp", ".h", ".c"))]
    bad = []
    for start in range(0, len(files), 100):
        batch = sorted(files)[start:start + 100]
        result = subprocess.run([tool, "--dry-run", "--Werror", *batch], capture_output=True, text=True)
        if result.returncode != 0:
            bad += sorted({line.split(":")[0] for line in result.stderr.splitlines() if "warning" in line or "error" in line})
    for path in bad:
        print("not formatted:", os.path.relpath(path, root))
    print(f"{len(files)} files read, {len(bad)} not formatted")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
