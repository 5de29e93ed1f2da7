#!/usr/bin/env python3
"""Fails when a file includes a header of a layer above its own, or of a layer
beside its own.

The layers are the ones written at the top of the root CMakeLists.txt. Each
folder belongs to one layer; a layer may use the layers named in its `uses`
(and, through them, everything those use). Tests (files ending in _test.cpp
or _test_support.h, files that include gtest, and the folders tests/, bench/
and fuzz/) may include anything. Every #include "..." of every .cpp and .h file
is read.

Usage: check-layers.py [SOURCE_DIR]
"""
import os
import re
import sys

from source_tree import source_files

# layer: (folders, layers it uses directly)
LAYERS = {
    "types":      (["platform"], []),
    "dos":        (["platform/dos"], ["types"]),
    "comm":       (["platform/comm"], ["dos"]),
    "kernel":     (["platform/kernel"], ["dos"]),
    "gdi":        (["platform/gdi"], ["kernel"]),
    "user":       (["platform/user", "platform/user/controls", "platform/user/dialogs"], ["gdi"]),
    "help":       (["platform/help"], ["user"]),
    "printer":    (["platform/printer"], ["user"]),
    "term":       (["platform/term"], ["printer"]),
    "headless":   (["platform/headless"], ["printer"]),
    # platform/api.h: the sum of the layer, what programs include.
    "api":        ([], ["help", "comm"]),
    "winhelp":    (["platform/help/viewer"], ["api"]),
    "pvinstal_resources": (["resources/pvinstal"], ["api"]),
    "installer":  (["installer"], ["pvinstal_resources"]),
    "palvern_resources": (["resources", "resources/palvern"], ["api"]),
    "core":       (["core"], ["palvern_resources"]),
    "filepanel":  (["filepanel"], ["core"]),
    "fileops":    (["fileops"], ["filepanel"]),
    "accessories": (["accessories"], ["core"]),
    "prefs":      (["prefs"], ["filepanel"]),
    "output":     (["output"], ["filepanel"]),
    "search":     (["search"], ["output"]),
    "menus":      (["menus"], ["fileops", "search", "accessories", "prefs"]),
    "cmdline":    (["cmdline"], ["menus"]),
    "shell":      (["shell"], ["cmdline", "accessories"]),
}

# Includes that may cross the layers, each "including file -> included
# header" with the reason beside it. None do today; a line added here is a
# debt to pay back, and one whose include goes is reported.
ALLOWED: set = set()

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path, folder_layer):
    if path == "platform/api.h":
        return "api"
    return folder_layer.get(os.path.dirname(path))


def reachable(layer):
    seen, todo = set(), [layer]
    while todo:
        for used in LAYERS[todo.pop()][1]:
            if used not in seen:
                seen.add(used)
                todo.append(used)
    return seen


def is_test(path, text):
    name = os.path.basename(path)
    return (path.startswith(("tests/", "bench/", "fuzz/")) or name.endswith(("_test.cpp", "_test_support.h"))
            or "#include <gtest/" in text or "#include <gmock/" in text)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    folder_layer = {folder: name for name, (folders, _) in LAYERS.items() for folder in folders}
    below = {name: reachable(name) for name in LAYERS}
    faults, used_allowances = [], set()
    for path in source_files(root, (".cpp", ".h")):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        if is_test(path, text):
            continue
        own = layer_of(path, folder_layer)
        if own is None:
            faults.append(f"{path}: its folder is in no layer (add it to scripts/check-layers.py)")
            continue
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            header = match.group(1)
            theirs = layer_of(header, folder_layer)
            if theirs is None or theirs == own or theirs in below[own]:
                continue
            edge = f"{path} -> {header}"
            if edge in ALLOWED:
                used_allowances.add(edge)
                continue
            faults.append(f"{path}:{number}: layer {own} includes {header} of layer {theirs}")
    for edge in sorted(ALLOWED - used_allowances):
        faults.append(f"allowed include no longer made, delete it from scripts/check-layers.py: {edge}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layer fault(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
