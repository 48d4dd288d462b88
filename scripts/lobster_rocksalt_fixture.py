#!/usr/bin/python3
# Writes tests/fixtures/lobster/rocksalt/ICOHPLIST.lobster in LOBSTER's layout: pairs of the rock-salt POSCAR beside it
# with their distances measured by ASE (partner at B minus the translation, as in real lists), so that the bonds we draw from the list have a judge. The values are made up.
from pathlib import Path
import numpy as np
from ase.io import read

folder = Path(__file__).resolve().parent.parent / "tests/fixtures/lobster/rocksalt"
atoms = read(folder / "POSCAR")
symbols = atoms.get_chemical_symbols()
pairs = [(1, 5, (0, 0, 0)), (1, 5, (1, 0, 0)), (1, 2, (1, 1, 0)), (1, 2, (0, 1, 0)), (1, 8, (1, 1, 1)),
         (2, 3, (0, -1, 1))]
lines = ["  COHP#  atomMU  atomNU     distance     translation      ICOHP (at) eF   for spin  1"]
for number, (i, j, shift) in enumerate(pairs, 1):
    distance = np.linalg.norm(atoms.positions[j - 1] - np.dot(shift, atoms.cell) - atoms.positions[i - 1])
    lines.append("%7d %7s %7s %12.5f %7d %3d %3d %18.5f " % (number, symbols[i - 1] + str(i), symbols[j - 1] + str(j),
                                                              distance, *shift, -0.3 / number))
(folder / "ICOHPLIST.lobster").write_text("\n".join(lines) + "\n")
