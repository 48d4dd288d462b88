#!/usr/bin/python3
"""Writes data/space_group_special_conditions.inc: the special reflection conditions of orthorhombic groups.

Source: the operations of gemmi's space-group table (python3-gemmi). For every Wyckoff position of a group the
script places an atom at a generic point of it, sums the structure factor over the orbit, and keeps the reflections
that the atom leaves extinct beyond the general conditions of the group (gemmi's is_systematically_absent). Those
reflections are then written as International Tables, Vol. A, write them: the reflection class that holds them all
and the shortest condition in their notation that they fail ("hkl h+k=2n"), or two alternatives where no single
condition serves ("hkl h=2n+1" followed by "hkl h+k+l=4n").

Wyckoff positions of the orthorhombic groups have each coordinate either free or fixed at a multiple of 1/4; a
position is written by the orbit member whose fixed coordinates are smallest, e.g. "(0.0,y,0.25)".

Run: /usr/bin/python3 scripts/generate_special_conditions.py   (needs python3-gemmi and python3-numpy)
"""
import cmath
import itertools
import math
import pathlib

import gemmi
import numpy as np

ROOT = pathlib.Path(__file__).resolve().parent.parent

# The records that hold special conditions, with the gemmi setting whose coordinates their positions use. Pnnn and
# Pban are written for origin choice 2, the origin at an inversion centre, and kept in those records.
RECORDS = {17: "P 2 2 21", 18: "P 21 21 2", 20: "C 2 2 21", 21: "C 2 2 2", 24: "I 21 21 21", 27: "P c c 2",
           28: "P m a 2", 30: "P n c 2", 32: "P b a 2", 34: "P n n 2", 35: "C m m 2", 37: "C c c 2", 39: "A b m 2",
           40: "A m a 2", 41: "A b a 2", 42: "F m m 2", 43: "F d d 2", 45: "I b a 2", 46: "I m a 2", 49: "P c c m",
           51: "P m m a", 52: "P n n a", 53: "P m n a", 54: "P c c a", 1048: "P n n n:2", 1050: "P b a n:2"}

CLASSES = {"0kl": "kl", "h0l": "hl", "hk0": "hk", "hkl": "hkl"}
TERMS = ["h", "k", "l", "h+k", "h+l", "k+l", "h+k+l"]
FIXED = [0.0, 0.25, 0.5, 0.75]
GENERIC = [(0.1173, 0.2291, 0.3417), (0.0419, 0.3771, 0.1553)]
RANGE = range(-8, 9)


def candidate_conditions(letters):
    """Condition texts over the letters of a class, shortest first, each with its test."""
    terms = [term for term in TERMS if set(term) - {"+"} <= set(letters)]
    values = lambda term, hkl: sum(hkl["hkl".index(c)] for c in term.split("+"))
    texts = []
    for modulus in (2, 4):
        texts += [(f"{term}={modulus}n", [(term, modulus)]) for term in terms]
    if len(letters) == 3:  # the face-centring form, which International Tables write in full
        texts.append(("h+k,h+l,k+l=2n", [("h+k", 2), ("h+l", 2), ("k+l", 2)]))
    for count in (2, 3):
        for group in itertools.combinations(terms, count):
            texts.append((",".join(group) + "=2n", [(term, 2) for term in group]))
    for term in terms:  # a sum of four and its parts of two
        parts = term.split("+")
        if len(parts) == 2:
            texts.append((f"{term}=4n,{','.join(parts)}=2n", [(term, 4)] + [(part, 2) for part in parts]))
    odd = [(f"{term}=2n+1", term) for term in terms]
    tests = [(text, lambda hkl, rule=rule: all(values(t, hkl) % m == 0 for t, m in rule)) for text, rule in texts]
    tests += [(text, lambda hkl, term=term: values(term, hkl) % 2 == 1) for text, term in odd]
    return tests


def in_class(name, hkl):
    return all(value == 0 for value, letter in zip(hkl, "hkl") if letter not in CLASSES[name])


def images(group, point):
    return [np.array(op.apply_to_xyz(list(point))) for op in group.operations()]


def on_pattern(point, pattern):
    return all(fixed is None or abs((value - fixed + 0.5) % 1 - 0.5) < 1e-6 for value, fixed in zip(point, pattern))


def generic_point(pattern, generic):
    return [generic[axis] if fixed is None else fixed for axis, fixed in enumerate(pattern)]


def stabilizer(group, point):
    ops = []
    for op in group.operations():
        if on_pattern(op.apply_to_xyz(list(point)), point):
            ops.append(np.array(op.rot) / op.DEN)
    return ops


def is_wyckoff_set(group, pattern):
    point = generic_point(pattern, GENERIC[0])
    site = stabilizer(group, point)
    if len(site) == 1:
        return False
    rank = np.linalg.matrix_rank(np.vstack([rotation - np.eye(3) for rotation in site]))
    return 3 - rank == sum(fixed is None for fixed in pattern)


def same_orbit(group, first, second):
    if [f is None for f in first].count(True) != [f is None for f in second].count(True):
        return False
    point = generic_point(first, GENERIC[0])
    return any(on_pattern(image, second) for image in images(group, point))


def wyckoff_positions(group):
    patterns = [p for p in itertools.product([None] + FIXED, repeat=3) if any(f is not None for f in p)]
    positions = []
    for pattern in sorted(patterns, key=lambda p: (sum(f is not None for f in p), [(-1 if f is None else f) for f in p])):
        if is_wyckoff_set(group, pattern) and not any(same_orbit(group, pattern, seen) for seen in positions):
            positions.append(pattern)
    return positions


def structure_factor(group, point, hkl):
    return sum(cmath.exp(2j * math.pi * float(np.dot(hkl, image))) for image in images(group, point))


def extinct(group, pattern):
    """The reflections that the general conditions allow and an atom on the position leaves out."""
    operations = group.operations()
    found = []
    for hkl in itertools.product(RANGE, repeat=3):
        if hkl == (0, 0, 0) or operations.is_systematically_absent(list(hkl)):
            continue
        if all(abs(structure_factor(group, generic_point(pattern, g), hkl)) < 1e-6 for g in GENERIC):
            found.append(hkl)
    return found


def describe(group, pattern):
    gone = set(extinct(group, pattern))
    if not gone:
        return []
    operations = group.operations()
    for name in CLASSES:
        if not all(in_class(name, hkl) for hkl in gone):
            continue
        members = [hkl for hkl in itertools.product(RANGE, repeat=3)
                   if hkl != (0, 0, 0) and in_class(name, hkl) and not operations.is_systematically_absent(list(hkl))]
        tests = candidate_conditions(CLASSES[name])
        for text, test in tests:
            if all(test(hkl) == (hkl not in gone) for hkl in members):
                return [f"{name} {text}"]
        odd_first = sorted(tests, key=lambda test: not test[0].endswith("+1"))
        for (first, one), (second, other) in itertools.combinations(odd_first, 2):
            if all((one(hkl) or other(hkl)) == (hkl not in gone) for hkl in members):
                return [f"{name} {first}", f"{name} {second}"]
    raise SystemExit(f"{group.xhm()}: no condition for {pattern}")


def position_text(pattern):
    return "(" + ",".join("xyz"[axis] if fixed is None else f"{fixed:.2f}".rstrip("0").ljust(3, "0")
                          for axis, fixed in enumerate(pattern)) + ")"


def entries(key):
    group = gemmi.find_spacegroup_by_name(RECORDS[key])
    assert group.number == key % 1000, key
    for pattern in wyckoff_positions(group):
        for condition in describe(group, pattern):
            yield f"{position_text(pattern)} {condition}"


if __name__ == "__main__":
    rows = []
    for key in RECORDS:
        texts = list(entries(key))
        rows.append(f'{{{key}, kSpecial, "{";".join(texts)}"}},')
        print(key, len(texts), texts)
    head = ("// Generated by scripts/generate_special_conditions.py from the operations of gemmi.\n"
            "// Key, the list of the record that they belong to, and the entries between \";\".\n")
    (ROOT / "data" / "space_group_special_conditions.inc").write_text(head + "\n".join(rows) + "\n")
