#!/usr/bin/env python3
"""Checks that no compile line names the clone's own folders.

The compiler cache takes paths relative to the tree only where a path is an
argument of its own (the source, -o, -I and -include paths and the like); a
folder of the clone anywhere else (a definition's value, say) makes every
clone's compile a new one, never answered from the cache. Reads the build's
compile_commands.json; prints each such argument with its source, and exits 1
when there is one.
"""
import json
import shlex
import sys

# Options whose path the cache makes relative, given joined or as the next argument.
PATH_OPTIONS = ("-I", "-isystem", "-iquote", "-idirafter", "-include", "-imacros", "-MF", "-MT", "-MQ", "-o")


def faults(commands, folders):
    found = []
    for entry in commands:
        args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        for arg in args[1:]:
            if not any(folder in arg for folder in folders):
                continue
            path = arg
            for option in PATH_OPTIONS:
                if arg.startswith(option) and arg != option:
                    path = arg[len(option):]
                    break
            if not any(path.startswith(folder) for folder in folders):
                found.append((entry["file"], arg))
    return found


def main():
    if len(sys.argv) < 3:
        print("usage: check_compile_lines.py compile_commands.json folder...")
        return 2
    with open(sys.argv[1]) as f:
        commands = json.load(f)
    if not commands:
        print(sys.argv[1] + " lists no compiles")
        return 1
    folders = [folder.rstrip("/") + "/" for folder in sys.argv[2:]]
    found = faults(commands, folders)
    for source, arg in found:
        print(source + ": " + arg)
    if found:
        print(str(len(found)) + " compile arguments name a folder of this clone: a fresh clone misses the cache there")
        return 1
    print(str(len(commands)) + " compiles, none names a folder of this clone")
    return 0


if __name__ == "__main__":
    sys.exit(main())
