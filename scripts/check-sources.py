#!/usr/bin/env python3
"""Fails when a .cpp file of the tree is compiled by no target, or by more than
one: each folder's CMakeLists.txt names its sources, so a file added without
being named there would otherwise be left out (and its tests never run).

Usage: check-sources.py SOURCE_DIR BUILD_DIR (the build's compile_commands.json)
"""
import collections
import json
import os
import sys

from source_tree import source_files


def main():
    source_dir, build_dir = (os.path.abspath(a) for a in sys.argv[1:3])
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    compiled = collections.Counter()
    for command in commands:
        path = os.path.abspath(os.path.join(command["directory"], command["file"]))
        if path.startswith(source_dir + os.sep) and not path.startswith(build_dir + os.sep):
            compiled[os.path.relpath(path, source_dir)] += 1
    faults = []
    for path in source_files(source_dir, (".cpp",)):
        # The fuzz targets are compiled only by the fuzz build (`make fuzz`),
        # which builds them all, each from its one file.
        if path.startswith("fuzz" + os.sep):
            continue
        if compiled[path] == 0:
            faults.append(f"{path}: named in no CMakeLists.txt")
    for path, count in sorted(compiled.items()):
        if count > 1:
            faults.append(f"{path}: compiled {count} times (link its object library instead)")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
