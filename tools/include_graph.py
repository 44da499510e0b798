#!/usr/bin/env python3
"""Folder-level include graph of src/: which folder's files include which other folder's
headers. Writes Graphviz (.dot) to standard output, or with --check lists the includes that run
from a lower layer to a higher one and exits 1 when there are any.

The layers, lowest first (a folder may include its own layer and any lower one):
"""
import argparse
import os
import re
import sys

# Lowest first. Folders not listed sit with their parent's layer.
LAYERS = [
    ["platform/math", "platform/core"],
    ["platform/runtime"],
    ["platform/trace", "platform/log"],
    ["platform/input", "platform/settings"],
    ["platform/reflect"],
    ["platform/engine"],
    ["platform/scene"],
    ["platform/camera", "platform/tween", "platform/curves", "platform/render"],
    ["platform/physics", "platform/audio", "platform/ui"],
    ["platform/sceneio"],
    ["platform"],
    ["platform/gl", "platform/frontend"],
    ["platform/desktop", "platform/web"],
    ["platform/openal"],
    ["gametypes"],
    ["effects/curves"],
    ["court", "effects"],
    ["match", "shooting"],
    ["menus"],
    ["game"],
    ["app"],
]

# Upward includes that stay, and why. --check fails on any other.
KNOWN = {
    ("platform/runtime", "platform/engine"): "a delayed call is made through the engine's method call by name",
    ("platform/runtime", "platform/scene"): "a sequence belongs to a component, which the scheduler checks and names",
    ("platform/ui", "platform/sceneio"): "a button that fades to a scene asks the scene manager to load it",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    return os.path.dirname(path)


def layer_of(folder, known):
    while folder:
        if folder in known:
            return known[folder]
        folder = os.path.dirname(folder)
    return None


def edges(src):
    found = {}
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            here = folder_of(os.path.relpath(path, src))
            with open(path, encoding="utf-8") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if not m or not os.path.exists(os.path.join(src, m.group(1))):
                        continue
                    there = folder_of(m.group(1))
                    if there != here:
                        found.setdefault((here, there), []).append(
                            f"{os.path.relpath(path, src)} -> {m.group(1)}")
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--src", default=os.path.join(os.path.dirname(__file__), "..", "src"))
    ap.add_argument("--check", action="store_true", help="list upward includes; exit 1 if any")
    args = ap.parse_args()
    known = {f: i for i, layer in enumerate(LAYERS) for f in layer}
    found = edges(args.src)
    upward = {e: v for e, v in found.items()
              if layer_of(e[0], known) is not None and layer_of(e[1], known) is not None
              and layer_of(e[1], known) > layer_of(e[0], known)}
    unknown = sorted({f for e in found for f in e if layer_of(f, known) is None})
    if args.check:
        new = {e: v for e, v in upward.items() if e not in KNOWN}
        for (a, b), lines in sorted(upward.items()):
            print(f"{a} -> {b}: " + (f"known: {KNOWN[(a, b)]}" if (a, b) in KNOWN else "NOT ALLOWED"))
            for l in lines:
                print(f"    {l}")
        for f in unknown:
            print(f"{f}: in no layer")
        return 1 if new or unknown else 0
    folders = sorted({f for e in found for f in e})
    print("digraph includes {")
    print('  rankdir=BT; node [shape=box, fontname="DejaVu Sans", fontsize=10];')
    print('  edge [color="#00000050"];')
    for i, layer in enumerate(LAYERS):
        members = [f for f in folders if layer_of(f, known) == i]
        if members:
            print("  { rank=same; " + " ".join(f'"{f}";' for f in members) + " }")
    for (a, b) in sorted(found):
        style = ' [color=red, penwidth=2]' if (a, b) in upward else ""  # every upward one, known or not
        print(f'  "{a}" -> "{b}"{style};')
    print("}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
