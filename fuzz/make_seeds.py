#!/usr/bin/env python3
"""make_seeds.py OUT FOLDER...: writes a bundle (fuzz/bundle.h) into OUT for each file below the folders.

A long file is shortened by dropping lines that look like those before them, and then by cutting it into pieces that
all begin with its head. The small companions beside a file go into its bundle.
"""
import re
import sys
from pathlib import Path

PIECE = 24_000
HEAD = 8_000
MOST_PIECES = 6
MOST_ALIKE = 24
MOST_OF_A_FOLDER = 20
COMPANIONS = ("POSCAR", "CONTCAR", "INCAR", "KPOINTS", "CHARGE.lobster", "ICOHPLIST.lobster", "elk.in")


def thinned(text):
    kept, shape, alike = [], None, 0
    for line in text.splitlines(keepends=True):
        previous, shape = shape, re.sub(rb"[-+\d.\sE]", b"", line)
        alike = alike + 1 if shape == previous else 0
        if alike < MOST_ALIKE:
            kept.append(line)
    return b"".join(kept)


def pieces(text):
    if len(text) <= 2 * PIECE:
        return [text]
    short = thinned(text)
    starts = range(HEAD, max(len(short), HEAD + 1), max(PIECE, len(short) // MOST_PIECES))
    return [short[:HEAD] + short[start:start + PIECE] for start in starts] + [short[:HEAD] + short[-PIECE:]]


def bundled(path, text):
    return b"==> " + path.name.encode() + b" <==\n" + text + b"\n"


def main(out, *folders):
    files = sorted(path for folder in folders for path in Path(folder).rglob("*") if path.is_file())
    taken = {}
    for number, path in enumerate(files):
        taken[path.parent] = taken.get(path.parent, 0) + 1
        if taken[path.parent] > MOST_OF_A_FOLDER:
            continue
        beside = [path.parent / name for name in COMPANIONS if name != path.name]
        tail = b"".join(bundled(p, p.read_bytes()) for p in beside if p.is_file() and p.stat().st_size < HEAD)
        for index, piece in enumerate(pieces(path.read_bytes())):
            (Path(out) / f"{number}-{index}-{path.name}").write_bytes(bundled(path, piece) + tail)


if __name__ == "__main__":
    main(*sys.argv[1:])
