#!/usr/bin/env python3
"""Fails on an include that runs up a layer.

Each folder of the system's own code may include its own headers and those of the folders it
builds on (LAYERS, read transitively). Tests, benchmarks, fuzz targets and tools may include
anything. Run from anywhere; exits 1 and lists each offending include.
"""
import os
import re
import sys

# folder: the folders it builds on directly
LAYERS = {
    "platform": [],
    "settings": ["platform"],
    "algorithms/toolkit": ["settings"],
    "algorithms/common": ["algorithms/toolkit"],
    "algorithms/bass": ["algorithms/common"],
    "algorithms/melody": ["algorithms/common"],
    "algorithms/harmony": ["algorithms/common"],
    "algorithms/band": ["algorithms/bass", "algorithms/harmony", "algorithms/melody"],
    "algorithms/registry": ["algorithms/band"],
    "receiver/registry": ["platform"],
    "receiver/plugin": ["receiver/registry"],
    "ui/platform": [],
    "receiver/editor": ["receiver/plugin", "ui/platform"],
    "transcriber": ["settings", "resources"],
    "core/engines": ["algorithms/registry", "settings"],
    "ai": ["core/engines"],
    "core/processor": ["core/engines", "receiver/registry", "transcriber"],
    "resources": [],
    "ui/widgets": ["core/processor", "resources", "ui/platform"],
    "ui/views": ["ui/widgets"],
    "ui/algorithms": ["ui/views"],
    "ui/quick": ["ui/algorithms"],
    "ui/ai": ["ui/views", "ai"],
    "ui/settings": ["ui/views", "ui/ai"],
    "ui/generations": ["ui/views"],
    "ui/master": ["ui/algorithms", "ui/quick", "ui/ai", "ui/settings", "ui/generations"],
    "ui/shell": ["ui/master"],
    "plugins": ["ui/shell", "receiver/editor"],
}

# Folders whose code is not layered: they test or measure the layers above.
UNLAYERED = ("tests", "benchmarks", "fuzz", "tools", "build", ".git", "cmake", "scripts")

SOURCE_ENDINGS = (".cpp", ".h", ".hpp", ".mm")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def reachable(folder, seen=None):
    seen = set() if seen is None else seen
    for below in LAYERS.get(folder, []):
        if below not in seen:
            seen.add(below)
            reachable(below, seen)
    return seen


def folder_of(path):
    """The most specific layered folder holding `path`, or None."""
    best = None
    for folder in LAYERS:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = []
    unknown = set()
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        if rel_dir == ".":
            dirnames[:] = [d for d in dirnames if d not in UNLAYERED and not d.startswith(("build", "."))]
            continue
        for name in filenames:
            if not name.endswith(SOURCE_ENDINGS):
                continue
            path = os.path.join(rel_dir, name)
            here = folder_of(path)
            if here is None:
                unknown.add(rel_dir)
                continue
            allowed = reachable(here) | {here}
            with open(os.path.join(root, path), errors="replace") as source:
                text = source.read()
            for included in INCLUDE.findall(text):
                if os.path.exists(os.path.join(dirpath, included)):
                    target = os.path.normpath(os.path.join(rel_dir, included))
                elif os.path.exists(os.path.join(root, included)):
                    target = os.path.normpath(included)
                else:
                    continue  # a generated or system header
                there = folder_of(target)
                if there is not None and there not in allowed:
                    problems.append(f"{path}: includes {target} ({here} does not build on {there})")
    for folder in sorted(unknown):
        problems.append(f"{folder}: a folder of source files that no layer names (add it to LAYERS)")
    if problems:
        print("Includes that run up a layer:")
        print("\n".join("  " + p for p in problems))
        return 1
    print(f"Layering holds ({len(LAYERS)} folders).")
    return 0


if __name__ == "__main__":
    sys.exit(main())
