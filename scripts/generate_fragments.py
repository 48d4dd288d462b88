#!/usr/bin/python3
"""Writes examples/fragments.frag, the fragments that the Z-matrix builder offers, from the G2 molecules that ASE
ships (ase.collections.g2: published MP2/6-31G(d) geometries).

Each fragment starts at the atom that attaches it to a molecule. Every later atom is placed from the nearest earlier
atom (distance), the earlier atom nearest to that one (angle) and the next one that spans a plane with them
(dihedral), measured with the program's convention: the dihedral of the new atom N about A-B against C, counted
clockwise from 0 to 360 when looking from A towards B.

Run: /usr/bin/python3 scripts/generate_fragments.py > examples/fragments.frag
"""

import numpy as np
from ase.collections import g2

# name, G2 molecule, the atoms of the fragment by their index in that molecule, the attaching atom first.
FRAGMENTS = [
    ("methyl", "C2H6", [0, 2, 3, 4]),
    ("hydroxy", "CH3OH", [1, 3]),
    ("amino", "H3CNH2", None),  # the nitrogen and its two hydrogens, found below
    ("formyl", "CH3CHO", [1, 0, 2]),
    ("carboxy", "CH3COOH", [0, 1, 2, 3]),
    ("nitro", "CH3NO2", [1, 5, 6]),
    ("cyano", "CH3CN", [1, 2]),
    ("phenyl", "C6H6", [0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11]),
    ("benzene", "C6H6", list(range(12))),
    ("pyridine", "C5H5N", [0, 2, 5, 1, 4, 3, 7, 10, 6, 9, 8]),
    ("water", "H2O", [0, 1, 2]),
]


def amino_atoms(molecule):
    symbols = molecule.get_chemical_symbols()
    nitrogen = symbols.index("N")
    near = [i for i, s in enumerate(symbols)
            if s == "H" and molecule.get_distance(nitrogen, i) < 1.2]
    return [nitrogen] + near


def angle(p, a, b):
    u, v = p - a, b - a
    return np.degrees(np.arctan2(np.linalg.norm(np.cross(u, v)), np.dot(u, v)))


def dihedral(p1, p2, p3, p4):
    axis = p3 - p2
    n1 = np.cross(p2 - p1, axis)
    n2 = np.cross(axis, p4 - p3)
    n1 /= np.linalg.norm(n1)
    n2 /= np.linalg.norm(n2)
    turn = np.cross(n1, n2)
    value = np.degrees(np.arctan2(np.linalg.norm(turn), np.dot(n1, n2)))
    if np.dot(turn, axis) < 0:
        value = -value
    return value % 360.0


def in_line(a, b, c):
    return angle(c, b, a) < 2 or angle(c, b, a) > 178


def nearest(positions, to, candidates):
    return min(candidates, key=lambda i: (round(np.linalg.norm(positions[i] - to), 6), i))


def lines_of(molecule, atoms):
    positions = molecule.positions[atoms]
    symbols = [molecule.get_chemical_symbols()[i] for i in atoms]
    labels = [f"{s}{k + 1}" for k, s in enumerate(symbols)]
    lines = []
    for k, p in enumerate(positions):
        words = [labels[k]]
        earlier = list(range(k))
        if k >= 1:
            a = nearest(positions, p, earlier)
            words += [labels[a], f"{np.linalg.norm(p - positions[a]):.6f}"]
        if k >= 2:
            b = nearest(positions, positions[a], [i for i in earlier if i != a])
            words += [labels[b], f"{angle(p, positions[a], positions[b]):.6f}"]
        if k >= 3:
            spanning = [i for i in earlier if i not in (a, b)
                        and not in_line(positions[a], positions[b], positions[i])]
            c = nearest(positions, positions[b], spanning)
            words += [labels[c], f"{dihedral(p, positions[a], positions[b], positions[c]):.6f}"]
        lines.append(" ".join(words))
    return lines


def main():
    print("wxOsprey Fragmentfile 1.")
    print("Fragments from the G2 molecules of ASE (ase.collections.g2), MP2/6-31G(d) geometries;")
    print("written by scripts/generate_fragments.py. Each starts at the atom that attaches it.")
    for name, source, atoms in FRAGMENTS:
        molecule = g2[source]
        if atoms is None:
            atoms = amino_atoms(molecule)
        print()
        print(f"Frag : {name} (from {source})")
        for line in lines_of(molecule, atoms):
            print(line)
        print("END")


if __name__ == "__main__":
    main()
