#!/usr/bin/python3
"""Cuts a font down to the characters the game can show, for the web build's download.

The game's texts are printable ASCII (labels, numbers, the clock) plus whatever the scene files
author; every character of the given scene files is kept, so a new label cannot lose glyphs.

    web_font_subset.py FONT OUT SCENE.json...
"""
import sys

from fontTools import subset


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    font, out, scenes = argv[0], argv[1], argv[2:]
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for path in scenes:
        with open(path, encoding="utf-8") as f:
            chars.update(c for c in f.read() if c.isprintable())
    text = "".join(sorted(chars))
    subset.main([font, f"--text={text}", f"--output-file={out}",
                 "--no-hinting", "--desubroutinize", "--layout-features+=tnum",
                 "--drop-tables+=DSIG,FFTM"])


if __name__ == "__main__":
    main(sys.argv[1:])
