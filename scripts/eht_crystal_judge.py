#!/usr/bin/python3
"""Cell vectors from cell constants by ASE, for the crystallographic-input test of the extended-Hueckel engine
(tests/eht/crystal_test.cpp, CrystallographicCellsMatchAse):

    /usr/bin/python3 scripts/eht_crystal_judge.py

ASE puts a along x and b in the xy plane, as the engine does.
"""
from ase.geometry import cellpar_to_cell

for constants in [(2.46, 2.46, 6.7, 90, 90, 120), (3.1, 4.2, 5.3, 71.0, 83.5, 102.25)]:
    print(constants, repr(cellpar_to_cell(constants).tolist()))
