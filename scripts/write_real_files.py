#!/usr/bin/env python3
"""Writes small structures with ASE, pymatgen, Open Babel and gemmi, in the formats that wxOsprey reads, into a folder,
each writer with its defaults and with the options that change the layout of what it writes.

    scripts/write_real_files.py build/real-files
    build/fuzz/real_files_check --list fuzz/real_files.txt written=build/real-files --dump build/real-files-dump
    scripts/write_real_files.py --judge build/real-files build/real-files-dump/written

These files come from programs other than ours, so fuzz/real_files.txt lists them (root "written") among the real files
that must open clean, and damage_check may take them too. A writer that is missing or fails is named and passed over.

With --judge, each file's dump (what real_files_check --dump wrote of it) is held to the object that the writer was
given: the same elements at the same places (in the cell, whose lengths and angles must agree, as sites of it), the
same number of steps and structures, and the charges where the reader takes them, each to the digits that the writer
writes.
A Z-matrix is held to the distances between its atoms.
"""
import os
import subprocess
import sys
from dataclasses import dataclass, field

import numpy as np
from ase import Atoms
from ase.build import bulk, molecule
from ase.calculators.singlepoint import SinglePointCalculator
from ase.constraints import FixAtoms, FixScaled
from ase.io import read, write

from osprey_dump import lengths_angles, match_sites


@dataclass
class Expect:
    """What a file must read as: its steps (symbols and Cartesian positions in angstrom), its cell if periodic."""
    steps: list
    cell: np.ndarray = None
    tolerance: float = 1e-6  # angstrom, or the last digit that the writer writes
    charges: list = None     # of the first step, where the reader takes them from the file
    distances_only: bool = False  # a Z-matrix places the molecule in a frame of its own
    more: list = field(default_factory=list)  # the records after the first, each an Expect
    occupancies: list = None  # (element, occupancy) of each atom, in any order
    vibrations: list = None  # of each set its modes, each (frequency, displacements of the atoms or None)
    tensors: tuple = None  # the temperatures, and of each an atom's Cartesian displacement matrix (in file order)
    displacement_tolerance: float = 1e-6
    cells: list = None  # of each step its own cell, where the steps' cells differ


def expect(images, tolerance=1e-6, charges=None, periodic=None, distances_only=False):
    images = images if isinstance(images, list) else [images]
    first = images[0]
    periodic = first.pbc.any() if periodic is None else periodic
    steps = [(list(a.get_chemical_symbols()), a.get_positions()) for a in images]
    return Expect(steps, first.cell.array.copy() if periodic else None, tolerance, charges, distances_only)


# Rock salt with the cubic cell (ASE's bulk, a = 5.64 angstrom), rutile TiO2 (a = 4.594, c = 2.959, x = 0.305: the
# textbook structure), wurtzite ZnO (a = 3.25, c = 5.2, and the u = 0.380 that ASE's bulk takes for that c/a), silicon
# in its primitive cell of 60 degree angles, and water and benzene from ASE's table of molecules. "Shaken" copies have
# each coordinate moved by up to 0.05 angstrom (a seeded draw), so that no coordinate lies on a special place and every
# digit counts. They are test structures, not published ones.
salt = bulk("NaCl", "rocksalt", a=5.64, cubic=True)
rutile = Atoms("Ti2O4", cell=[4.594, 4.594, 2.959], pbc=True,
               scaled_positions=[(0, 0, 0), (0.5, 0.5, 0.5), (0.305, 0.305, 0), (0.695, 0.695, 0),
                                 (0.805, 0.195, 0.5), (0.195, 0.805, 0.5)])
water = molecule("H2O", vacuum=3.0)
benzene = molecule("C6H6")
ethanol = molecule("CH3CH2OH")
silicon = bulk("Si", "diamond", a=5.431)
zno = bulk("ZnO", "wurtzite", a=3.25, c=5.2)


def shaken(atoms, seed=1):
    copy = atoms.copy()
    copy.positions += np.random.default_rng(seed).uniform(-0.05, 0.05, copy.positions.shape)
    return copy


# Rutile with its species interleaved (Ti O O Ti O O), which a sorting writer groups.
mixed = rutile[[0, 2, 3, 1, 4, 5]]
# A shaken rutile whose first two atoms are held fixed, and whose third may move along c alone.
held = shaken(rutile)
held.set_constraint([FixAtoms(indices=[0, 1]), FixScaled(held.cell, 2, [True, True, False])])
# Three steps of a moving water molecule and a shaken salt cell, with forces and energies as a calculator leaves them.
water_steps, salt_steps = [], []
for k in range(3):
    w = shaken(water, seed=10 + k)
    w.calc = SinglePointCalculator(w, energy=-14.2 - 0.01 * k, forces=np.full((3, 3), 0.1 * (k + 1)))
    water_steps.append(w)
    s = shaken(salt, seed=20 + k)
    s.cell = salt.cell * (1 + 0.01 * k)
    s.calc = SinglePointCalculator(s, energy=-27.1 + 0.1 * k,
                                   forces=np.random.default_rng(30 + k).uniform(-1, 1, (8, 3)))
    salt_steps.append(s)
# A cubic fcc cell (a = 3.75 angstrom, a test of the layout) whose sites are three quarters Cu and one quarter Au,
# which ASE's CIF writes as a row of each.
alloy = bulk("Cu", "fcc", a=3.75, cubic=True)
alloy.new_array("spacegroup_kinds", np.zeros(4, int))
alloy.info["occupancy"] = {"0": {"Cu": 0.75, "Au": 0.25}}
# Twenty-five species of one atom each, at seeded places in a box: a species line longer than VASP's twenty.
many = Atoms(["H", "He", "Li", "Be", "B", "C", "N", "O", "F", "Ne", "Na", "Mg", "Al", "Si", "P", "S", "Cl", "Ar", "K",
              "Ca", "Sc", "Ti", "V", "Cr", "Mn"], cell=[10, 11, 12], pbc=True,
             scaled_positions=np.random.default_rng(4).uniform(0, 1, (25, 3)))
# Silicon's primitive cell with its third vector turned round: a left-handed cell.
left = silicon.copy()
left.set_cell(silicon.cell.array * [[1], [1], [-1]], scale_atoms=True)
# A water molecule whose atoms have masses of their own (heavy hydrogen) and a nuclear spin, as Gaussian's input writes
# them after the symbol.
heavy = water.copy()
heavy.set_masses([16.0, 2.014, 1.008])
# Iron in the cubic cell of bcc (a = 2.87 angstrom) with opposite moments, so that pw.x's input names two species "Fe"
# and "Fe1"; its first atom is held fixed.
iron = bulk("Fe", "bcc", a=2.87, cubic=True)
iron.set_initial_magnetic_moments([2.2, -2.2])
iron.set_constraint(FixAtoms(indices=[0]))
# Each atom's basis functions written out under it in GAMESS's $DATA (the 1s shells of STO-3G for O and H, Hehre,
# Stewart and Pople 1969), and water with a moment on a hydrogen, which ASE writes as MULT=2 with UHF and, here, with
# an $ECP group: a test of the layout, not of chemistry.
sto3g = {"O": "S 3\n1 130.70932 0.15432897\n2 23.808861 0.53532814\n3 6.4436083 0.44463454\n",
         "H": "S 3\n1 3.42525091 0.15432897\n2 0.62391373 0.53532814\n3 0.16885540 0.44463454\n"}
spin_water = water.copy()
spin_water.set_initial_magnetic_moments([0, 1, 0])
charged = shaken(salt)
charged.set_initial_charges([0.8, -0.8] * 4)
# A salt cell whose atoms move, with velocities (ASE units) and forces (eV/angstrom) for DL_POLY's levels 1 and 2.
moving = shaken(salt, seed=5)
moving.set_velocities(np.random.default_rng(6).uniform(-0.01, 0.01, (8, 3)))
moving.calc = SinglePointCalculator(moving, forces=np.random.default_rng(7).uniform(-1, 1, (8, 3)))

# A triclinic cell of four species at places of its own (a test of the layout, not a published structure), turned
# about z so that no edge lies along x: a writer whose format takes a along x and b in the xy plane turns it back.
skew = Atoms("OKOAlSiO", pbc=True, cell=[[5.1, 0, 0], [0.9, 6.2, 0], [-1.1, 0.7, 7.3]],
             scaled_positions=[(0.1, 0.2, 0.3), (0.45, 0.05, 0.6), (0.7, 0.4, 0.15), (0.3, 0.7, 0.8),
                               (0.85, 0.85, 0.45), (0.6, 0.3, 0.9)])
skew.set_cell(skew.cell.array @ [[0.6, 0.8, 0], [-0.8, 0.6, 0], [0, 0, 1]], scale_atoms=True)

ase_files = {
    "ase/NaCl.cif": (salt, "cif", {}, 1e-4),
    "ase/TiO2.cif": (rutile, "cif", {}, 1e-4),
    "ase/water.xyz": (water, "xyz", {}, 1e-6),
    "ase/benzene_ext.xyz": (benzene, "extxyz", {}, 1e-6),
    "ase/NaCl/POSCAR": (salt, "vasp", {}, 1e-6),
    "ase/TiO2/POSCAR": (rutile, "vasp", {}, 1e-6),
    "ase/Si/CONTCAR": (silicon, "vasp", {}, 1e-6),
    "ase/pw/NaCl.pwi": (salt, "espresso-in", {"pseudopotentials": {"Na": "Na.upf", "Cl": "Cl.upf"}}, 1e-6),
    "ase/NaCl.gen": (salt, "gen", {}, 1e-6),
    "ase/water.gen": (water, "gen", {}, 1e-6),
    "ase/TiO2.struct": (rutile, "struct", {}, 1e-5),
    "ase/NaCl/CONFIG": (salt, "dlp4", {}, 1e-6),
    "ase/elk/elk.in": (salt, "elk-in", {}, 1e-6),
    "ase/NaCl.abi": (salt, "abinit-in", {}, 1e-6),
    "ase/water.cube": (water, "cube", {"data": np.ones((4, 4, 4))}, 1e-5),
    "ase/benzene.pdb": (benzene, "proteindatabank", {}, 1e-3),
    "ase/TiO2.pdb": (rutile, "proteindatabank", {}, 1e-3),
    "ase/TiO2.ascii": (rutile, "v-sim", {}, 1e-6),
    "ase/water.com": (water, "gaussian-in", {}, 1e-6),
    "ase/water.inp": (water, "gamess-us-in", {}, 1e-6),
    "ase/NaCl.car": (salt, "dmol-car", {}, 1e-6),
    # The options of each writer that change the layout.
    "ase/options/direct/POSCAR": (shaken(rutile), "vasp", {"direct": True}, 1e-6),
    "ase/options/sorted/POSCAR": (mixed, "vasp", {"sort": True}, 1e-6),
    "ase/options/vasp4/POSCAR": (shaken(rutile), "vasp", {"vasp5": False}, "refused"),  # its species are the POTCAR's
    "ase/options/run/XDATCAR": (salt_steps, "vasp-xdatcar", {}, "refused"),  # not read, and named
    "ase/options/short/POSCAR": (shaken(zno), "vasp", {"long_format": False, "direct": True}, 1e-5),
    "ase/options/held/POSCAR": (held, "vasp", {}, 1e-6),
    "ase/options/interleaved/POSCAR": (mixed, "vasp", {}, 1e-6),  # species "Ti O Ti O", counts "1 2 1 2"
    "ase/options/wrapped/CONTCAR": (shaken(silicon), "vasp", {"wrap": True, "direct": True}, 1e-6),
    "ase/options/species/POSCAR": (many, "vasp", {"direct": True}, 1e-6),
    "ase/options/left/POSCAR": (left, "vasp", {}, 1e-6),
    "ase/options/left.pwi": (left, "espresso-in", {"pseudopotentials": {"Si": "Si.upf"}}, 1e-6),
    "ase/options/left.cif": (left, "cif", {}, 1e-4),
    "ase/options/blocks.cif": ([shaken(rutile), shaken(salt)], "cif", {}, 1e-4),
    "ase/options/labelled.cif": (shaken(zno), "cif", {"labels": [["Zn_a", "Zn_b", "O_a", "O_b"]],
                                                      "loop_keys": {"atom_site_charge": [["2", "2", "-2", "-2"]]}},
                                 1e-4),
    "ase/options/alloy.cif": (alloy, "cif", {}, 1e-4),
    "ase/options/unwrapped.cif": (shaken(silicon), "cif", {"wrap": False}, 1e-4),
    "ase/options/benzene.cif": (benzene, "cif", {}, 1e-4),
    "ase/options/forces.xyz": (water_steps, "extxyz", {}, 1e-6),
    "ase/options/cell_forces.xyz": (salt_steps, "extxyz", {}, 1e-6),
    "ase/options/charges.xyz": (charged, "extxyz", {}, 1e-6),
    "ase/options/frames.xyz": (water_steps, "xyz", {}, 1e-6),
    "ase/options/vec_cell.xyz": ([shaken(silicon, seed=k) for k in range(2)], "extxyz", {"vec_cell": True}, 1e-6),
    "ase/options/plain.xyz": (shaken(zno), "extxyz", {"plain": True}, 1e-6),
    "ase/options/crystal.pwi": (shaken(zno), "espresso-in",
                                {"crystal_coordinates": True, "pseudopotentials": {"Zn": "Zn.upf", "O": "O.upf"}},
                                1e-6),
    "ase/options/Fe_spins.pwi": (iron, "espresso-in", {"pseudopotentials": {"Fe": "Fe.upf"},
                                                       "input_data": {"system": {"nspin": 2}}}, 1e-6),
    "ase/options/bohr.pwi": (shaken(silicon), "espresso-in",
                             {"input_data": {"system": {"ecutwfc": 30}}, "pseudopotentials": {"Si": "Si.upf"}}, 1e-6),
    "ase/options/water_route.com": (water, "gaussian-in",
                                    {"method": "B3LYP", "basis": "6-31G(d)", "charge": 0, "mult": 1,
                                     "properties": ["energy", "forces"], "nprocshared": 4, "mem": "1GB",
                                     "chk": "water.chk", "scf": "tight"}, 1e-6),
    "ase/options/NaCl.com": (shaken(salt), "gaussian-in", {"method": "PBEPBE", "basis": "3-21G"}, 1e-6),
    "ase/options/water_nuclei.com": (heavy, "gaussian-in",
                                     {"method": "B3LYP", "basis": "gen", "spinlist": [None, 1, None],
                                      "basis_set": "O 0\n6-31G*\n****\nH 0\n6-31G\n****"}, 1e-6),
    "ase/options/water_sections.com": (shaken(water), "gaussian-in",
                                       {"method": "HF", "basis": "gen", "basisfile": "@water.gbs/N",
                                        "output_type": "N", "ioplist": ["6/7=3"], "extra": "pop=full",
                                        "charge": 0, "mult": 1, "addsec": "1 2 3 4\n2 3 4 5"}, 1e-6),
    "ase/options/water_ccsd.inp": (water, "gamess-us-in",
                                   {"contrl": {"scftyp": "rhf", "cctyp": "ccsd(t)", "runtyp": "energy"},
                                    "basis": {"gbasis": "n31", "ngauss": 6, "ndfunc": 1}}, 1e-6),
    "ase/options/water_basis.inp": (water, "gamess-us-in", {"basis": sto3g}, 1e-6),
    "ase/options/water_ecp.inp": (spin_water, "gamess-us-in", {"xc": "B3LYP", "ecp": {"O": "O-ECP NONE",
                                                                                        "H": "H-ECP NONE"}}, 1e-6),
    "ase/options/Si.cube": (shaken(silicon), "cube", {"data": np.arange(60.0).reshape(3, 4, 5)}, 1e-5),
    "ase/options/ZnO.cube": (shaken(zno), "cube", {"data": np.ones((2, 3, 7)), "origin": (0.5, 0.25, 0.0)}, 1e-5),
    "ase/options/water_models.pdb": (water_steps, "proteindatabank", {}, 1e-3),
    "ase/options/ZnO_bare.pdb": (shaken(zno), "proteindatabank", {"write_arrays": False}, 1e-3),
    "ase/options/ZnO.ascii": (shaken(zno), "v-sim", {}, 1e-6),
    "ase/options/velocities/CONFIG": (moving, "dlp4", {"levcfg": 1}, 1e-6),
    "ase/options/forces/CONFIG": (moving, "dlp4", {"levcfg": 2}, 1e-6),
    "ase/options/molecule/CONFIG": (water, "dlp4", {}, 1e-6),  # no cell: imcon 0
    "ase/options/Si.gen": (shaken(silicon), "gen", {}, 1e-6),
    "ase/options/ZnO.struct": (zno, "struct", {"lattice": "H"}, 1e-5),
    "ase/options/Si.struct": (shaken(silicon), "struct", {}, 1e-5),
    "ase/options/ZnO.abi": (shaken(zno), "abinit-in", {"param": {"ecut": 20, "kpts": [4, 4, 3], "xc": "PBE",
                                                                 "nband": 24, "toldfe": 1e-6}}, 1e-6),
    "ase/options/water_steps.arc": (water_steps, "dmol-arc", {}, 1e-6),
    "ase/options/water.car": (water, "dmol-car", {}, 1e-6),
    "ase/options/ZnO.car": (shaken(zno), "dmol-car", {}, 1e-6),
    "ase/options/Fe/elk.in": (iron, "elk-in", {}, 1e-6),
    "ase/options/ZnO/elk.in": (shaken(zno), "elk-in", {"parameters": {"tasks": 0, "ngridk": (4, 4, 3),
                                                                      "rgkmax": 7.0, "xctype": 20}}, 1e-6),
    # A k-point grid with its offsets (K_POINTS automatic), and a spacing that ASE turns into one.
    "ase/options/kpoints.pwi": (shaken(salt), "espresso-in", {"pseudopotentials": {"Na": "Na.upf", "Cl": "Cl.upf"},
                                                             "kpts": (4, 4, 4), "koffset": (1, 1, 1)}, 1e-6),
    "ase/options/kspacing.pwi": (shaken(zno), "espresso-in", {"pseudopotentials": {"Zn": "Zn.upf", "O": "O.upf"},
                                                             "kspacing": 0.2}, 1e-6),
    "ase/options/labelled/POSCAR": (shaken(salt), "vasp", {"label": "rock salt, shaken", "direct": True}, 1e-6),
    # Only the symbols and positions, and no comment of its own: the line under the count is empty.
    "ase/options/columns.xyz": (shaken(zno), "extxyz", {"columns": ["symbols", "positions"], "write_info": False},
                                1e-6),
    # A cell that grows from frame to frame, each with PBC=ON.
    "ase/options/salt_steps.arc": (salt_steps, "dmol-arc", {}, 1e-6),
    "ase/options/ethanol.xyz": (ethanol, "xyz", {}, 1e-6),  # also the source of Open Babel's molecule in 3D
    # The skew cell in the formats that turn it to their own axes, and in DL_POLY's, whose origin is its centre.
    "ase/options/skew.car": (skew, "dmol-car", {}, 1e-4),  # the PBC line's lengths and angles have five decimals
    "ase/options/skew.pdb": (skew, "proteindatabank", {}, 5e-3),  # CRYST1's angles have two decimals
    "ase/options/skew.ascii": (skew, "v-sim", {}, 1e-6),
    "ase/options/skew.struct": (skew, "struct", {}, 1e-5),
    "ase/options/skew/CONFIG": (skew, "dlp4", {}, 1e-6),
    # SHELX's .res begins "TITL", as a Schakal file does, but lists its atoms without ATOM cards: no reader takes it.
    "ase/options/NaCl.res": (salt, "res", {}, "refused"),
    # Formats that no reader takes, held to opening as none.
    "ase/options/NaCl.xsf": (salt, "xsf", {}, "no reader"),
    "ase/options/NaCl.lammps-data": (salt, "lammps-data", {}, "no reader"),
    "ase/options/water.gro": (water, "gromacs", {}, "no reader"),
    "ase/options/turbomole/coord": (water, "turbomole", {}, "no reader"),
}

files = {}  # name: what it must read as
failed = []


def write_text(path, text):
    with open(path, "w") as file:
        file.write(text)


def attempt(folder, name, make):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        make(path)
    except Exception as problem:  # a writer of another version may refuse one of these
        failed.append(f"{name}: {problem}")
        if os.path.exists(path):
            os.remove(path)


def ase_expect(name, atoms, format, tolerance):
    if isinstance(tolerance, str):  # the outcome of a file that is not read
        return tolerance
    if atoms is alloy:
        both = Atoms("Cu4Au4", cell=alloy.cell, pbc=True, positions=np.concatenate([alloy.positions] * 2))
        wanted = expect(both, tolerance)
        wanted.occupancies = [("Cu", 0.75)] * 4 + [("Au", 0.25)] * 4
        return wanted
    images = atoms if isinstance(atoms, list) else [atoms]
    steps = images if format in ("extxyz", "xyz", "proteindatabank", "dmol-arc") else images[:1]
    if format in ("extxyz", "xyz"):  # the comment line's lattice and the further columns are not read
        return expect(steps, tolerance, periodic=False)
    if format == "dlp4" and images[0].pbc.any():  # DL_POLY's origin is the cell's centre, half the sum of its edges
        steps = [a.copy() for a in steps]
        for a in steps:
            a.positions += a.cell.array.sum(axis=0) / 2
    if format == "dmol-arc" and images[0].pbc.any():  # each frame has a cell of its own
        wanted = expect(steps, tolerance)
        wanted.cells = [a.cell.array.copy() for a in steps]
        return wanted
    if format == "cif":  # each data block is a structure of its own
        wanted = expect(steps, tolerance)
        wanted.more = [expect(a, tolerance) for a in images[1:]]
        return wanted
    return expect(steps, tolerance)


for name, (atoms, format, options, tolerance) in ase_files.items():
    files[name] = (lambda path, a=atoms, f=format, o=options: write(path, a, format=f, **o),
                   ase_expect(name, atoms, format, tolerance))

def siesta_input(atoms, **parameters):
    """What writes the fdf input of ASE's SIESTA calculator, beside stand-in pseudopotentials, which it requires."""
    def make(path):
        import shutil
        import tempfile
        from ase.calculators.siesta import Siesta
        with tempfile.TemporaryDirectory() as folder:
            for symbol in set(atoms.get_chemical_symbols()):
                write_text(os.path.join(folder, f"{symbol}.lda.psf"), "")
            calculator = Siesta(label=os.path.join(folder, "siesta"), pseudo_path=folder, **parameters)
            calculator.write_input(atoms, properties=["energy"])
            shutil.copyfile(os.path.join(folder, "siesta.fdf"), path)
    return make


# ASE's SIESTA input of a shaken rutile, in angstrom, and of ZnO with spin and a k-point grid.
files["ase/options/siesta/TiO2.fdf"] = (siesta_input(shaken(rutile)), expect(shaken(rutile), 1e-6))
files["ase/options/siesta/ZnO.fdf"] = (siesta_input(shaken(zno), spin="collinear", kpts=(4, 4, 3)),
                                       expect(shaken(zno), 1e-6))

try:
    from pymatgen.core import Lattice, Molecule, Structure
    from pymatgen.io.cif import CifWriter
    from pymatgen.io.gaussian import GaussianInput
    from pymatgen.io.lmto import LMTOCtrl
    from pymatgen.io.nwchem import NwInput, NwTask
    from pymatgen.io.qchem.inputs import QCInput
    from pymatgen.io.pwscf import PWInput
    from pymatgen.io.vasp import Poscar
    from pymatgen.io.xyz import XYZ
    from pymatgen.symmetry.analyzer import SpacegroupAnalyzer

    def from_structure(structure, tolerance, distances_only=False):
        periodic = isinstance(structure, Structure)
        atoms = Atoms([site.specie.symbol for site in structure], positions=structure.cart_coords,
                      cell=structure.lattice.matrix if periodic else None, pbc=periodic)
        return expect(atoms, tolerance, distances_only=distances_only)

    # CsCl (a = 4.123 angstrom) and a methane molecule (C-H 1.089 angstrom); a shaken rutile with magnetic moments on
    # titanium, as a test of the writers' options.
    cscl = Structure(Lattice.cubic(4.123), ["Cs", "Cl"], [[0, 0, 0], [0.5, 0.5, 0.5]])
    d = 1.089 / 3 ** 0.5
    methane = Molecule(["C", "H", "H", "H", "H"], [[0, 0, 0], [d, d, d], [-d, -d, d], [-d, d, -d], [d, -d, -d]])
    moved = shaken(rutile, seed=3)
    tio2 = Structure(Lattice(moved.cell.array), moved.get_chemical_symbols(), moved.positions,
                     coords_are_cartesian=True, site_properties={"magmom": [1.5, -1.5, 0, 0, 0, 0]})
    sphalerite = Structure.from_spacegroup("F-43m", Lattice.cubic(5.41), ["Zn", "S"], [[0, 0, 0], [0.25, 0.25, 0.25]])
    # Rutile and wurtzite as they stand, whose symmetrized CIFs list the operations of P4_2/mnm and P6_3mc; the writer
    # moves wurtzite to the group's standard origin, a zinc at (1/3, 2/3, 0).
    def refined(structure):
        return SpacegroupAnalyzer(structure, symprec=0.01).get_refined_structure()

    # Test structures of five groups (places of their own, not published ones).
    groups = {
        "R-3m": Structure.from_spacegroup("R-3m", Lattice.hexagonal(4.14, 28.6), ["Bi", "Se", "Se"],
                                          [[0, 0, 0.4008], [0, 0, 0], [0, 0, 0.2117]]),
        "P2_1c": Structure.from_spacegroup("P2_1/c", Lattice.monoclinic(5.1, 6.3, 7.2, 103.0), ["Na", "Cl", "O"],
                                           [[0.11, 0.23, 0.37], [0.31, 0.12, 0.08], [0.4, 0.41, 0.29]]),
        "Cmcm": Structure.from_spacegroup("Cmcm", Lattice.orthorhombic(3.9, 10.2, 4.4), ["Sr", "O"],
                                          [[0, 0.13, 0.25], [0, 0.41, 0.25]]),
        "Fd-3m": Structure.from_spacegroup("Fd-3m", Lattice.cubic(5.431), ["Si"], [[0, 0, 0]]),
        "P6_3mmc": Structure.from_spacegroup("P6_3/mmc", Lattice.hexagonal(2.95, 4.68), ["Ti"], [[1 / 3, 2 / 3, 0.25]]),
    }
    rutile_structure = Structure(Lattice(rutile.cell.array), rutile.get_chemical_symbols(), rutile.positions,
                                 coords_are_cartesian=True)
    wurtzite = Structure(Lattice(zno.cell.array), zno.get_chemical_symbols(), zno.positions, coords_are_cartesian=True)
    count = len(tio2)
    flags = [[False, False, False], [True, True, True], [True, True, False]] + [[True, True, True]] * (count - 3)
    velocities = np.random.default_rng(8).uniform(-0.01, 0.01, (count, 3)).tolist()
    corrector = np.random.default_rng(9).uniform(-0.01, 0.01, (count, 3, 3)).tolist()
    water_mol = Molecule(water.get_chemical_symbols(), water.positions)
    water_mols = [Molecule(a.get_chemical_symbols(), a.positions) for a in water_steps]
    # CsCl whose Cs site is half K, and with the oxidation states of its ions.
    mixed_site = Structure(Lattice.cubic(4.123), [{"Cs": 0.5, "K": 0.5}, "Cl"], [[0, 0, 0], [0.5, 0.5, 0.5]])
    mixed_expected = expect(Atoms("CsKCl", cell=[4.123] * 3, pbc=True,
                                  scaled_positions=[(0, 0, 0), (0, 0, 0), (0.5, 0.5, 0.5)]))
    mixed_expected.occupancies = [("Cs", 0.5), ("K", 0.5), ("Cl", 1.0)]
    ions = cscl.copy()
    ions.add_oxidation_state_by_element({"Cs": 1, "Cl": -1})

    def gulp_input(structure, **options):
        from pymatgen.command_line.gulp_caller import GulpIO
        return GulpIO().keyword_line("opti", "conp") + GulpIO().structure_lines(structure, **options)

    # The predictor-corrector block after the velocities, behind a stand-in preamble of three lines and two rows.
    def predictor(path):
        poscar = Poscar(tio2, predictor_corrector=corrector, velocities=velocities,
                        predictor_corrector_preamble="1\n0.5\n3\n" + "\n".join(["0 0 0"] * 2))
        poscar.write_file(path)

    pymatgen_files = {
        "pymatgen/CsCl.cif": (lambda path: CifWriter(cscl).write_file(path), from_structure(cscl, 1e-6)),
        "pymatgen/CsCl_symmetrized.cif": (lambda path: CifWriter(cscl, symprec=0.01).write_file(path),
                                          from_structure(cscl, 1e-6)),
        "pymatgen/CsCl/POSCAR": (lambda path: Poscar(cscl).write_file(path), from_structure(cscl, 1e-6)),
        "pymatgen/methane.xyz": (lambda path: XYZ(methane).write_file(path), from_structure(methane, 1e-6)),
        "pymatgen/methane.gjf": (lambda path: GaussianInput(methane, functional="B3LYP", basis_set="6-31G(d)")
                                 .write_file(path, cart_coords=True), from_structure(methane, 1e-6)),
        "pymatgen/options/held/POSCAR": (lambda path: Poscar(tio2, selective_dynamics=flags).write_file(path),
                                         from_structure(tio2, 1e-6)),
        "pymatgen/options/velocities/POSCAR": (lambda path: Poscar(tio2, velocities=velocities).write_file(path),
                                               from_structure(tio2, 1e-6)),
        "pymatgen/options/corrector/POSCAR": (predictor, from_structure(tio2, 1e-6)),
        "pymatgen/options/cartesian/POSCAR": (
            lambda path: write_text(path, Poscar(tio2).get_string(direct=False)), from_structure(tio2, 1e-6)),
        "pymatgen/options/magmoms.cif": (lambda path: CifWriter(tio2, write_magmoms=True).write_file(path),
                                         from_structure(tio2, 1e-6)),
        "pymatgen/options/figures.cif": (lambda path: CifWriter(tio2, significant_figures=4).write_file(path),
                                         from_structure(tio2, 1e-3)),
        "pymatgen/options/TiO2_symmetrized.cif": (lambda path: CifWriter(rutile_structure, symprec=0.01)
                                                  .write_file(path), from_structure(rutile_structure, 1e-6)),
        "pymatgen/options/ZnO_symmetrized.cif": (lambda path: CifWriter(wurtzite, symprec=0.01).write_file(path),
                                                 from_structure(refined(wurtzite), 1e-6)),
        "pymatgen/options/ZnS_symmetrized.cif": (lambda path: CifWriter(sphalerite, symprec=0.01).write_file(path),
                                                 from_structure(sphalerite, 1e-6)),
        "pymatgen/options/mixed_site.cif": (lambda path: CifWriter(mixed_site).write_file(path), mixed_expected),
        # Structures of the rhombohedral, monoclinic, C-centred, diamond and hexagonal close-packed groups, each
        # symmetrized with the operations of its group listed, and held to pymatgen's conventional cell of it.
        **{f"pymatgen/options/{name}_symmetrized.cif": (
            lambda path, s=structure: CifWriter(s, symprec=0.01).write_file(path),
            from_structure(refined(structure), 1e-6)) for name, structure in groups.items()},
        "pymatgen/options/ions.cif": (lambda path: CifWriter(ions).write_file(path), from_structure(cscl, 1e-6)),
        "pymatgen/options/six/POSCAR": (
            lambda path: write_text(path, Poscar(tio2).get_string(significant_figures=6)), from_structure(tio2, 1e-5)),
        "pymatgen/options/water_frames.xyz": (
            lambda path: XYZ(water_mols).write_file(path),
            expect([Atoms([str(e) for e in m.species], m.cart_coords) for m in water_mols], 1e-6)),
        "pymatgen/options/TiO2.xyz": (lambda path: XYZ(tio2).write_file(path),  # as a molecule: no cell is written
                                      expect(Atoms([str(e) for e in tio2.species], tio2.cart_coords), 1e-6)),
        "pymatgen/options/water_zmatrix.gjf": (
            lambda path: GaussianInput(water_mol, functional="HF", basis_set="STO-3G").write_file(path),
            from_structure(water_mol, 1e-4, distances_only=True)),
        "pymatgen/options/methane_zmatrix.gjf": (
            lambda path: GaussianInput(methane, charge=0, spin_multiplicity=1, functional="MP2", basis_set="cc-pVDZ",
                                       route_parameters={"opt": "", "freq": ""}).write_file(path),
            from_structure(methane, 1e-4, distances_only=True)),
        "pymatgen/options/TiO2.pwi": (lambda path: PWInput(tio2, pseudo={"Ti": "Ti.upf", "O": "O.upf"},
                                                           control={"calculation": "scf"}).write_file(path),
                                      from_structure(tio2, 1e-5)),
        # A route with the "#N" tag and sections after the atoms, which the route's Read asks for.
        "pymatgen/options/methane_sections.com": (
            lambda path: GaussianInput(methane, functional="B3LYP", basis_set="6-31G(d)", dieze_tag="#N",
                                       route_parameters={"SCRF": "(PCM,Read)"},
                                       input_parameters={"EPS": 12, "RSOLV": 1.5}).write_file(path, cart_coords=True),
            from_structure(methane, 1e-6)),
        # VASP 4's layout, whose species the POTCAR gives: there is none beside it.
        "pymatgen/options/vasp4/POSCAR": (lambda path: Poscar(tio2).write_file(path, vasp4_compatible=True),
                                          "refused"),
        # GULP inputs of pymatgen's GulpIO, its oxygens with shells: a shaken rutile in fractions and in Cartesian
        # coordinates, and rutile as it stands, every atom listed beside its group (136), which gives each atom once.
        "pymatgen/options/TiO2.gin": (lambda path: write_text(path, gulp_input(tio2)), from_structure(tio2, 1e-5)),
        "pymatgen/options/TiO2_cartesian.gin": (lambda path: write_text(path, gulp_input(tio2, frac_flg=False)),
                                                from_structure(tio2, 1e-5)),
        "pymatgen/options/TiO2_group.gin": (lambda path: write_text(path, gulp_input(rutile_structure)),
                                            from_structure(rutile_structure, 1e-5)),
        # A mixed site symmetrized.
        "pymatgen/options/mixed_site_symmetrized.cif": (
            lambda path: CifWriter(mixed_site, symprec=0.01).write_file(path), mixed_expected),
        # A k-point grid with its shifts, and the cutoff in &SYSTEM.
        "pymatgen/options/CsCl_kpoints.pwi": (
            lambda path: PWInput(cscl, pseudo={"Cs": "Cs.upf", "Cl": "Cl.upf"}, system={"ecutwfc": 30},
                                 kpoints_mode="automatic", kpoints_grid=(4, 4, 4), kpoints_shift=(1, 1, 1))
            .write_file(path), from_structure(cscl, 1e-5)),
        # A POSCAR sorted by electronegativity, under a comment of its own.
        "pymatgen/options/sorted/POSCAR": (
            lambda path: Poscar(wurtzite, sort_structure=True, comment="wurtzite, sorted").write_file(path),
            from_structure(wurtzite, 1e-6)),
        # A route of a basis set given in the input, with a Link 0 line and a title of its own.
        "pymatgen/options/methane_gen.com": (
            lambda path: GaussianInput(methane, functional="B3LYP", basis_set="Gen", title="methane, own basis",
                                       gen_basis="C H 0\n6-31G\n****", link0_parameters={"%mem": "1GB"})
            .write_file(path, cart_coords=True), from_structure(methane, 1e-6)),
        # The asymmetric unit of wurtzite's group on the cell as it stands, not moved to the group's origin.
        "pymatgen/options/ZnO_unrefined.cif": (
            lambda path: CifWriter(wurtzite, symprec=0.01, refine_struct=False).write_file(path),
            from_structure(wurtzite, 1e-6)),
        # LMTO's CTRL of CsCl and of a shaken rutile: the cell in units of ALAT (bohr), the sites in those of the cell.
        "pymatgen/options/CsCl/CTRL": (lambda path: LMTOCtrl(cscl).write_file(path), from_structure(cscl, 1e-5)),
        "pymatgen/options/TiO2/CTRL": (lambda path: LMTOCtrl(tio2).write_file(path), from_structure(tio2, 1e-5)),
        # AIRSS's .res, SHELX's layout: no reader takes it. Q-Chem's and NWChem's inputs, which no reader takes.
        "pymatgen/options/CsCl.res": (lambda path: cscl.to(filename=path, fmt="res"), "refused"),
        "pymatgen/options/methane.qin": (
            lambda path: QCInput(methane, rem={"method": "b3lyp", "basis": "6-31g*", "job_type": "sp"})
            .write_file(path), "no reader"),
        "pymatgen/options/methane.nw": (lambda path: NwInput(methane, [NwTask.dft_task(methane)]).write_file(path),
                                        "no reader"),
    }
    files.update(pymatgen_files)
except ImportError as problem:
    failed.append(f"pymatgen: {problem}")


def without_hydrogen(atoms):
    return atoms[atoms.numbers != 1]


def obabel(sources, *options):
    """What converts the files `sources` (one or a list) with Open Babel into the file of a path, with the options."""
    sources = sources if isinstance(sources, list) else [sources]

    def convert(path):
        subprocess.run(["obabel", *sources, "-O", path, *options], check=True, capture_output=True)
    return convert


# Open Babel converts ASE's benzene and water, pymatgen's CsCl and a glycine of its own, into its formats of a molecule,
# some with the options that change their layout.
def openbabel_files(folder):
    source, water_xyz = os.path.join(folder, "ase/benzene.pdb"), os.path.join(folder, "ase/water.xyz")
    listed = {}
    for suffix in ["cml", "hin", "mol", "sd", "xyz", "gjf", "inp", "pdb"]:
        listed[f"openbabel/benzene.{suffix}"] = (obabel(source, *(["-o", "gamin"] if suffix == "inp" else [])),
                                                 expect(benzene, 1e-3))  # the digits of a PDB file
    # CML's array form, CML 1, properties, no line breaks, a namespace prefix on every element, metadata without the
    # XML declaration; Gaussian's Z-matrix (saved as .gjf, and under its own name) and an input with the bonds.
    for name, flags in [("benzene_a.cml", "-xa"), ("benzene_1.cml", "-x1"), ("benzene_p.cml", "-xp"),
                        ("benzene_1a.cml", "-x1a"), ("benzene_c.cml", "-xc"), ("benzene_prefixed.cml", "-xNcml"),
                        ("benzene_mx.cml", "-xmx"), ("benzene_bonds.gjf", "-xb")]:
        listed[f"openbabel/options/{name}"] = (obabel(source, flags), expect(benzene, 1e-3))
    listed["openbabel/options/water_zmatrix.gjf"] = (obabel(water_xyz, "-o", "gzmat"),
                                                     expect(water, 1e-4, distances_only=True))
    # Its angles have two decimals of a degree, which place the far atoms to some 0.005 angstrom.
    listed["openbabel/options/benzene_zmatrix.gjf"] = (obabel(source, "-o", "gzmat"),
                                                       expect(benzene, 5e-3, distances_only=True))
    listed["openbabel/options/water.gzmat"] = (obabel(water_xyz), "no reader")  # a Gaussian input by its content
    # AutoDock's PDBQT, whose atom types (A, Cl, Br) follow the charge; Open Babel leaves out the hydrogens on carbon.
    listed["openbabel/options/benzene.pdbqt"] = (obabel(source), expect(without_hydrogen(benzene), 1e-3))
    halides = os.path.join(folder, "openbabel/options/halides.mol")
    listed["openbabel/options/halides.mol"] = (
        lambda path: subprocess.run(["obabel", "-:Clc1ccc(Br)cc1", "-h", "--gen2d", "-O", path], check=True,
                                    capture_output=True),
        lambda path: expect(read(path, format="sdf"), 1e-4))
    listed["openbabel/options/halides.pdbqt"] = (
        obabel(halides), lambda path: expect(without_hydrogen(read(halides, format="sdf")), 1e-3))
    listed.update(openbabel_two_molecules(source, water_xyz))
    listed.update(openbabel_glycine(folder))
    listed.update(openbabel_crystals(folder))
    # MOL and SD in the V3000 layout.
    listed["openbabel/options/benzene_v3000.mol"] = (obabel(source, "-x3"), expect(benzene, 1e-3))
    two = expect(benzene, 1e-3)
    two.more = [expect(water, 1e-4)]
    listed["openbabel/options/two_v3000.sd"] = (obabel([source, water_xyz], "-x3"), two)
    # Layouts that the program does not read, and refuses by name: Tripos MOL2; and a molecule's CIF, which Open Babel
    # writes with its Cartesian coordinates under the tags of fractional ones, and no cell.
    listed["openbabel/options/benzene.cif"] = (obabel(source), "refused")
    listed["openbabel/options/benzene.mol2"] = (obabel(source), "refused")
    listed.update(openbabel_inputs(folder, source))
    return listed


# Open Babel's inputs of the quantum chemistry codes with keywords of one's own (-xk) or a header from a file (-xf);
# Gasteiger charges in the columns of HyperChem and PDBQT; two molecules as two models of a PDB file and two
# records of a MOL file; a PDB file with the origin in its CRYST1 record; a molecule in 3D.
def openbabel_inputs(folder, source):
    header = os.path.join(folder, "openbabel/options/header.txt")

    def with_header(path):
        os.makedirs(os.path.dirname(header), exist_ok=True)
        write_text(header, "%chk=benzene.chk\n%mem=1GB\n#P HF/STO-3G SCF=Tight\n")
        try:
            obabel(source, "-xf", header)(path)
        finally:
            os.remove(header)

    water_xyz = os.path.join(folder, "ase/water.xyz")
    rutile_cif = os.path.join(folder, "ase/TiO2.cif")
    two = expect(benzene, 1e-3)
    two.more = [expect(water, 1e-4)]
    ethanol_xyz = os.path.join(folder, "ase/options/ethanol.xyz")
    glycine = os.path.join(folder, "openbabel/options/glycine.mol")
    glycine_charges = [1, 0, 0, 0, -1, 0, 0, 0, 0, 0]
    listed = {
        "openbabel/options/benzene_keywords.gjf": (obabel(source, "-xk", "#P B3LYP/6-31G(d) Opt Freq"),
                                                   expect(benzene, 1e-3)),
        "openbabel/options/benzene_header.gjf": (with_header, expect(benzene, 1e-3)),
        "openbabel/options/benzene.com": (obabel(source), expect(benzene, 1e-3)),
        "openbabel/options/benzene_mmcif.cif": (obabel(source, "-ommcif"), expect(benzene, 1e-3)),
        "openbabel/options/benzene_ext.xyz": (obabel(source, "-oexyz"), expect(benzene, 1e-3)),
        # CIF with its bonds in a _geom_bond loop; PDBQT that keeps every hydrogen, and a rigid
        # molecule (ROOT without branches); MOL and SD with an ASCII depiction as a data item, and with every valence.
        "openbabel/options/TiO2_bonds.cif": (obabel(rutile_cif, "-xg"), expect(rutile, 1e-4)),
        "openbabel/options/benzene_hydrogens.pdbqt": (obabel(source, "-xh"), expect(benzene, 1e-3)),
        "openbabel/options/benzene_rigid.pdbqt": (obabel(source, "-xr"), expect(without_hydrogen(benzene), 1e-3)),
        "openbabel/options/glycine_depiction.sd": (obabel(glycine, "-xE"),
                                                   lambda path: expect(read(glycine, format="sdf"), 1e-4,
                                                                       charges=glycine_charges)),
        "openbabel/options/glycine_depiction.mol": (obabel(glycine, "-xE"),
                                                    lambda path: expect(read(glycine, format="sdf"), 1e-4,
                                                                        charges=glycine_charges)),
        "openbabel/options/glycine_valence.mol": (obabel(glycine, "-xv"),
                                                  lambda path: expect(read(glycine, format="sdf"), 1e-4,
                                                                      charges=glycine_charges)),
        # Ghemical's file, a format that is named but not read.
        "openbabel/options/benzene.gpr": (obabel(source), "no reader"),
        "openbabel/options/benzene_keywords.inp": (
            obabel(source, "-ogamin", "-xk", " $CONTRL RUNTYP=OPTIMIZE SCFTYP=RHF $END\n $BASIS GBASIS=N31 NGAUSS=6 $END"),
            expect(benzene, 1e-3)),
        # HyperChem's charge column holds them, which the reader passes over (its atoms have none).
        "openbabel/options/benzene_charges.hin": (obabel(source, "--partialcharge", "gasteiger"),
                                                  expect(benzene, 1e-3)),
        "openbabel/options/benzene_charges.pdbqt": (obabel(source, "--partialcharge", "gasteiger"),
                                                    expect(without_hydrogen(benzene), 1e-3)),
        "openbabel/options/two.pdb": (obabel([source, water_xyz]), expect([benzene, water], 1e-3)),
        "openbabel/options/two.mol": (obabel([source, water_xyz]), two),
        "openbabel/options/TiO2_origin.pdb": (obabel(rutile_cif, "-xo"), expect(rutile, 1e-3)),
        "openbabel/options/TiO2.cml": (obabel(rutile_cif), expect(rutile, 1e-4)),
        "openbabel/options/TiO2.gjf": (obabel(rutile_cif, "-xu"), expect(rutile, 1e-4)),
        # ASE's ethanol (its table of molecules), a molecule in 3D: MOL and CML, and its Z-matrix, whose dihedrals have
        # both signs; the angles' two decimals place its atoms to some 0.0003 angstrom.
        "openbabel/options/ethanol_3d.mol": (obabel(ethanol_xyz), expect(ethanol, 1e-4)),
        "openbabel/options/ethanol_3d.cml": (obabel(ethanol_xyz), expect(ethanol, 1e-4)),
        "openbabel/options/ethanol_zmatrix.gjf": (obabel(ethanol_xyz, "-ogzmat"),
                                                  expect(ethanol, 1e-3, distances_only=True)),
        # ORCA's input, named .inp as GAMESS's and Gaussian's: no reader takes it, and Gaussian's refuses it.
        "openbabel/options/benzene_orca.inp": (obabel(source, "-oorcainp"), "refused"),
        # ADF's input, whose first word is "TITLE": Schakal's reader takes a file that begins "TITL", and finds no atoms.
        "openbabel/options/benzene.adf": (obabel(source, "-oadf"), "refused"),
        # Inputs of MOPAC, NWChem, Q-Chem and Turbomole, which no reader takes.
        "openbabel/options/benzene.mop": (obabel(source), "no reader"),
        "openbabel/options/benzene.nw": (obabel(source), "no reader"),
        "openbabel/options/benzene.qcin": (obabel(source), "no reader"),
        "openbabel/options/turbomole/coord": (obabel(source, "-otmol"), "no reader"),
    }
    return listed


# Benzene and water: each its own structure in CML (both forms) and in an SD file with properties, frames of an XYZ
# file, shown together from a HyperChem system.
def openbabel_two_molecules(source, water_xyz):
    listed = {}
    for name, flags in [("two.cml", []), ("two_a.cml", ["-xa"]), ("two.sd", ["--append", "MW formula"])]:
        two = expect(benzene, 1e-3)
        two.more = [expect(water, 1e-4)]
        listed[f"openbabel/options/{name}"] = (obabel([source, water_xyz], *flags), two)
    listed["openbabel/options/two.xyz"] = (obabel([source, water_xyz]), expect([benzene, water], 1e-3))
    listed["openbabel/options/two.hin"] = (obabel([source, water_xyz]), expect(benzene + water, 1e-3, periodic=False))
    return listed


# Glycine as a zwitterion, laid out flat by Open Babel (its 2D layout is deterministic; its 3D builder is not): the
# charges of N and of an O, where the reader takes them (HyperChem's are partial ones; those of PDB are not read); the
# positions are held to ASE's reading of the MOL file.
def openbabel_glycine(folder):
    glycine = os.path.join(folder, "openbabel/options/glycine.mol")
    charges = [1, 0, 0, 0, -1, 0, 0, 0, 0, 0]
    listed = {"openbabel/options/glycine.mol": (
        lambda path: subprocess.run(["obabel", "-:[NH3+]CC(=O)[O-]", "-h", "--gen2d", "-O", path],
                                    check=True, capture_output=True),
        lambda path: expect(read(path, format="sdf"), 1e-4, charges=charges))}
    for name, flags in [("glycine.cml", []), ("glycine_a.cml", ["-xa"]), ("glycine.hin", []), ("glycine.pdb", [])]:
        held = charges if name.endswith(".cml") else None
        listed[f"openbabel/options/{name}"] = (
            obabel(glycine, *flags), lambda path, held=held: expect(read(glycine, format="sdf"), 1e-3, charges=held))
    return listed


# pymatgen's CsCl, as written and symmetrized, in CIF, PDB, CML and a Gaussian input with its translation vectors; ASE's
# rutile in the formats of the periodic codes that Open Babel writes.
def openbabel_crystals(folder):
    cscl = Atoms("CsCl", cell=[4.123] * 3, pbc=True, scaled_positions=[(0, 0, 0), (0.5, 0.5, 0.5)])
    crystal = os.path.join(folder, "pymatgen/CsCl.cif")
    symmetrized = os.path.join(folder, "pymatgen/CsCl_symmetrized.cif")
    listed = {}
    for suffix in ["cml", "cif"]:
        listed[f"openbabel/options/CsCl_symmetrized.{suffix}"] = (obabel(symmetrized), expect(cscl, 1e-4))
    for suffix, tolerance in [("cif", 1e-4), ("pdb", 1e-3), ("cml", 1e-4)]:
        listed[f"openbabel/options/CsCl.{suffix}"] = (obabel(crystal), expect(cscl, tolerance))
    listed["openbabel/options/CsCl.gjf"] = (obabel(crystal, "-xu"), expect(cscl, 1e-4))
    # ASE's rutile as Open Babel's POSCAR (as it stands, sorted by element, and in VASP 4's layout, refused without its
    # POTCAR), its extended XYZ with the cell after the atoms, and DL_POLY's CONFIG, where it leaves out the cell.
    rutile_cif = os.path.join(folder, "ase/TiO2.cif")
    for name, flags in [("TiO2/POSCAR", []), ("sorted/POSCAR", ["-xw"])]:
        listed[f"openbabel/options/{name}"] = (obabel(rutile_cif, "-ovasp", *flags), expect(rutile, 1e-4))
    listed["openbabel/options/vasp4/POSCAR"] = (obabel(rutile_cif, "-ovasp", "-x4"), "refused")
    listed["openbabel/options/TiO2_ext.xyz"] = (obabel(rutile_cif, "-oexyz"), expect(rutile, 1e-4, periodic=False))
    listed["openbabel/options/TiO2/CONFIG"] = (obabel(rutile_cif, "-oCONFIG"), expect(rutile, 1e-4, periodic=False))
    # ASE's cube of shaken silicon, copied by Open Babel: a negative atom count and the line of one orbital.
    listed["openbabel/options/Si.cube"] = (obabel(os.path.join(folder, "ase/options/Si.cube")),
                                           expect(shaken(silicon), 1e-5))
    listed["openbabel/options/benzene/CONFIG"] = (obabel(os.path.join(folder, "ase/benzene.pdb"), "-oCONFIG"),
                                                  expect(benzene, 1e-3))
    return listed


def gemmi_files():
    import gemmi

    # A small cell of rock salt written by gemmi as a small-molecule CIF, and ASE's benzene as PDB through gemmi.
    small = gemmi.SmallStructure()
    small.name = "NaCl"
    small.cell = gemmi.UnitCell(5.64, 5.64, 5.64, 90, 90, 90)
    small.spacegroup_hm = "F m -3 m"
    for label, element, position in [("Na1", "Na", (0, 0, 0)), ("Cl1", "Cl", (0.5, 0.5, 0.5))]:
        site = gemmi.SmallStructure.Site()
        site.label, site.type_symbol, site.element = label, element, gemmi.Element(element)
        site.fract = gemmi.Fractional(*position)
        site.occ = 1.0
        small.add_site(site)

    def small_cif(path, operations=False):
        document = gemmi.cif.Document()
        block = document.add_new_block("NaCl")
        for name, value in [("length_a", "5.64"), ("length_b", "5.64"), ("length_c", "5.64"), ("angle_alpha", "90"),
                            ("angle_beta", "90"), ("angle_gamma", "90")]:
            block.set_pair("_cell_" + name, value)
        block.set_pair("_symmetry_space_group_name_H-M", gemmi.cif.quote("F m -3 m"))
        if operations:  # the group's operations written out, as gemmi lists them
            group = gemmi.find_spacegroup_by_name("F m -3 m")
            loop = block.init_loop("_space_group_symop_", ["id", "operation_xyz"])
            for number, operation in enumerate(group.operations(), start=1):
                loop.add_row([str(number), gemmi.cif.quote(operation.triplet())])
        loop = block.init_loop("_atom_site_", ["label", "type_symbol", "fract_x", "fract_y", "fract_z", "occupancy"])
        for site in small.sites:
            loop.add_row([site.label, site.type_symbol, str(site.fract.x), str(site.fract.y), str(site.fract.z), "1"])
        document.write_file(path)

    # Two models of a shaken water molecule with anisotropic displacements, in a cell of 10 angstrom, by gemmi.
    def models_pdb(path):
        structure = gemmi.Structure()
        structure.cell = gemmi.UnitCell(10, 10, 10, 90, 90, 90)
        structure.spacegroup_hm = "P 1"
        for number, step in enumerate(water_steps[:2], start=1):
            model = gemmi.Model(str(number))
            chain = gemmi.Chain("A")
            residue = gemmi.Residue()
            residue.name, residue.seqid, residue.het_flag = "HOH", gemmi.SeqId(1, " "), "H"
            for k, (symbol, position) in enumerate(zip(step.get_chemical_symbols(), step.positions)):
                atom = gemmi.Atom()
                atom.name, atom.element = ["O", "H1", "H2"][k], gemmi.Element(symbol)
                atom.pos, atom.occ, atom.b_iso = gemmi.Position(*position), 1.0, 20.0
                atom.aniso = gemmi.SMat33f(0.25, 0.3, 0.2, 0.01, 0.02, -0.03)
                residue.add_atom(atom)
            chain.add_residue(residue)
            model.add_chain(chain)
            structure.add_model(model)
        structure.setup_entities()
        structure.write_pdb(path)

    # The same two models as gemmi's mmCIF.
    def models_mmcif(path):
        models_pdb(path + ".pdb")
        structure = gemmi.read_structure(path + ".pdb")
        os.remove(path + ".pdb")
        structure.setup_entities()
        structure.make_mmcif_document().write_file(path)

    # A water whose oxygen has two alternate locations (A 0.6, B 0.4): the first counts.
    def alternates_pdb(path):
        structure = gemmi.Structure()
        structure.cell = gemmi.UnitCell(10, 10, 10, 90, 90, 90)
        structure.spacegroup_hm = "P 1"
        model, chain, residue = gemmi.Model("1"), gemmi.Chain("A"), gemmi.Residue()
        residue.name, residue.seqid, residue.het_flag = "HOH", gemmi.SeqId(1, " "), "H"
        step = water_steps[0]
        for name, altloc, occupancy, position in [("O", "A", 0.6, step.positions[0]),
                                                  ("O", "B", 0.4, step.positions[0] + 0.3),
                                                  ("H1", " ", 1.0, step.positions[1]),
                                                  ("H2", " ", 1.0, step.positions[2])]:
            atom = gemmi.Atom()
            atom.name, atom.altloc, atom.occ, atom.b_iso = name, altloc, occupancy, 20.0
            atom.element, atom.pos = gemmi.Element(name[0]), gemmi.Position(*position)
            residue.add_atom(atom)
        chain.add_residue(residue)
        model.add_chain(chain)
        structure.add_model(model)
        structure.write_pdb(path)

    # The same models without TER records, with TER records that carry no serial number, and as mmCIF of only the
    # atoms (no cell) or the atoms with the cell and group.
    def models_pdb_with(path, **options):
        models_pdb(path)
        gemmi.read_structure(path).write_pdb(path, **options)

    def models_groups(path, cell):
        models_pdb(path + ".pdb")
        structure = gemmi.read_structure(path + ".pdb")
        os.remove(path + ".pdb")
        groups = gemmi.MmcifOutputGroups(False)
        groups.atoms = True
        groups.cell = groups.symmetry = cell
        structure.make_mmcif_document(groups).write_file(path)

    # Small-molecule CIFs that name their group by gemmi's extended symbol alone, with its origin choice or axes
    # (":1", ":2", ":H"), and list only the asymmetric unit: held to ASE's expansion of the same sites in that setting.
    # Test structures, not published ones.
    from ase.spacegroup import crystal

    def group_cif(path, group, constants, sites):
        document = gemmi.cif.Document()
        block = document.add_new_block("group")
        for name, value in zip(["length_a", "length_b", "length_c", "angle_alpha", "angle_beta", "angle_gamma"],
                               constants):
            block.set_pair("_cell_" + name, str(value))
        block.set_pair("_symmetry_space_group_name_H-M", gemmi.cif.quote(gemmi.find_spacegroup_by_name(group).xhm()))
        loop = block.init_loop("_atom_site_", ["label", "type_symbol", "fract_x", "fract_y", "fract_z"])
        for number, (element, place) in enumerate(sites, start=1):
            loop.add_row([f"{element}{number}", element] + [str(x) for x in place])
        document.write_file(path)

    groups = {"R-3m_H": ("R -3 m", 166, 1, [4.14, 4.14, 28.6, 90, 90, 120],
                         [("Bi", (0, 0, 0.4008)), ("Se", (0, 0, 0)), ("Se", (0, 0, 0.2117))]),
              "Fd-3m_1": ("F d -3 m:1", 227, 1, [5.431] * 3 + [90] * 3, [("Si", (0, 0, 0))]),
              "Fd-3m_2": ("F d -3 m:2", 227, 2, [5.431] * 3 + [90] * 3, [("Si", (0.125, 0.125, 0.125))]),
              "P2_1c": ("P 1 21/c 1", 14, 1, [5.1, 6.3, 7.2, 90, 103, 90], [("Na", (0.11, 0.23, 0.37))])}
    group_files = {
        f"gemmi/options/{name}.cif": (
            lambda path, g=group, c=constants, s=sites: group_cif(path, g, c, s),
            expect(crystal([e for e, _ in sites], [p for _, p in sites], spacegroup=number, setting=setting,
                           cellpar=constants), 1e-5))
        for name, (group, number, setting, constants, sites) in groups.items()}

    water_box = [Atoms(a.get_chemical_symbols(), a.positions, cell=[10, 10, 10], pbc=True) for a in water_steps[:2]]
    water_free = [Atoms(a.get_chemical_symbols(), a.positions) for a in water_steps[:2]]
    return {
        **group_files,
        "gemmi/options/water_no_ter.pdb": (lambda path: models_pdb_with(path, ter_records=False),
                                           expect(water_box, 1e-3)),
        "gemmi/options/water_bare_ter.pdb": (lambda path: models_pdb_with(path, numbered_ter=False),
                                             expect(water_box, 1e-3)),
        "gemmi/options/water_atoms.cif": (lambda path: models_groups(path, False), expect(water_free, 1e-3)),
        "gemmi/options/water_atoms_cell.cif": (lambda path: models_groups(path, True), expect(water_box, 1e-3)),
        "gemmi/options/water_models.cif": (models_mmcif, expect(water_box, 1e-3)),
        "gemmi/options/water_alternates.pdb": (alternates_pdb, expect(water_box[0], 1e-3)),
        "gemmi/options/water_minimal.pdb": (lambda path: (models_pdb(path), gemmi.read_structure(path)
                                                          .write_minimal_pdb(path)), expect(water_box, 1e-3)),
        "gemmi/NaCl.cif": (small_cif, expect(salt, 1e-6)),
        "gemmi/options/NaCl_operations.cif": (lambda path: small_cif(path, operations=True), expect(salt, 1e-6)),
        "gemmi/options/water_models.pdb": (models_pdb, expect(water_box, 1e-3)),
    }


def gemmi_benzene(folder):
    import gemmi
    source = os.path.join(folder, "ase/benzene.pdb")
    def benzene_mmcif(path):
        structure = gemmi.read_structure(source)
        structure.setup_entities()
        structure.make_mmcif_document().write_file(path)
    return {"gemmi/benzene.pdb": (lambda path: gemmi.read_structure(source).write_pdb(path), expect(benzene, 1e-3)),
            "gemmi/options/benzene.cif": (benzene_mmcif, expect(benzene, 1e-3))}


# phonopy writes a unit cell, the perfect supercell and the displaced ones in the input format of each code, in that
# code's unit of length (bohr for ABINIT, pw.x, WIEN2k, Elk, SIESTA and DFTB+'s source cell, angstrom for VASP and
# CRYSTAL), and its own yaml files of phonons. The cells: silicon's primitive cell and rock salt's cubic one (as
# above), wurtzite ZnO (as above), and a triclinic cell of four species at places of its own (a test of the layout,
# not a published structure), its atoms interleaved by species. The phonons are of springs between each pair of atoms
# nearer than 4.2 angstrom, a force model of no crystal, so that phonopy has forces to turn into modes.
def phonopy_files():
    import contextlib
    import io
    import shutil
    import tempfile
    from phonopy import Phonopy
    from phonopy.interface.calculator import write_crystal_structure, write_supercells_with_displacements
    from phonopy.structure.atoms import PhonopyAtoms
    from phonopy.units import Bohr

    triclinic = Atoms("OKOAlSiO", pbc=True, cell=[[5.1, 0, 0], [0.9, 6.2, 0], [-1.1, 0.7, 7.3]],
                      scaled_positions=[(0.1, 0.2, 0.3), (0.45, 0.05, 0.6), (0.7, 0.4, 0.15), (0.3, 0.7, 0.8),
                                        (0.85, 0.85, 0.45), (0.6, 0.3, 0.9)])
    cells = {"Si": (silicon, [2, 2, 2]), "NaCl": (salt, [2, 2, 2]), "ZnO": (zno, [3, 3, 2]),
             "triclinic": (triclinic, [2, 2, 2])}
    in_bohr = {"abinit", "qe", "wien2k", "elk", "siesta", "dftbp", "turbomole", "fleur", "abacus"}

    def phonopy_atoms(atoms, scale=1.0):
        return PhonopyAtoms(symbols=atoms.get_chemical_symbols(), cell=atoms.cell.array * scale,
                            scaled_positions=atoms.get_scaled_positions(wrap=False))

    def in_angstrom(cell, scale=1.0):
        return Atoms(cell.symbols, cell=np.array(cell.cell) * scale, pbc=True, scaled_positions=cell.scaled_positions)

    def structure_info(mode, cell):
        count, kinds = len(cell.symbols), list(dict.fromkeys(cell.symbols))
        # FLEUR's species per atom, grouped by element as its writer orders the atoms, and the lines of the input
        # around the structure: its title, then what follows the atoms.
        fleur_species = [f"{number}.1" for s in kinds for symbol, number in zip(cell.symbols, cell.numbers)
                         if symbol == s]
        return {"qe": (None, {s: f"{s}.pbe.UPF" for s in kinds}), "elk": (None, {s: f"{s}.in" for s in kinds}),
                "siesta": (None, {s: k + 1 for k, s in enumerate(kinds)}),
                "wien2k": ("case.struct", [781] * count, [0.0001] * count, [2.0] * count),
                "crystal": (None, list(cell.numbers)),
                "fleur": (None, fleur_species, ["phonopy cell", "", "&comp kmax=3.5 /"]),
                "abacus": (None, [f"{s}.upf" for s in kinds], [f"{s}.orb" for s in kinds])}.get(mode)

    def springs(supercell, displaced):
        """Forces of springs (1 eV/angstrom^2) between the atoms nearer than 4.2 angstrom in the perfect cell."""
        lattice = np.array(supercell.cell)
        shifts = np.array([(i, j, k) for i in (-1, 0, 1) for j in (-1, 0, 1) for k in (-1, 0, 1)]) @ lattice
        start, moved = np.array(supercell.positions), np.array(displaced.positions)
        forces = np.zeros_like(start)
        for i in range(len(start)):
            rest = (start[None, :, :] + shifts[:, None, :] - start[i]).reshape(-1, 3)
            now = (moved[None, :, :] + shifts[:, None, :] - moved[i]).reshape(-1, 3)
            length0, length = np.linalg.norm(rest, axis=1), np.linalg.norm(now, axis=1)
            near = (length0 > 1e-8) & (length0 < 4.2)
            forces[i] = ((length[near] - length0[near])[:, None] * now[near] / length[near][:, None]).sum(axis=0)
        return forces

    def written(write, file_name):
        """What writes `file_name` of those that `write` writes into a folder of its own, at a path."""
        def make(path):
            with tempfile.TemporaryDirectory() as folder:
                here = os.getcwd()
                os.chdir(folder)
                try:
                    with contextlib.redirect_stdout(io.StringIO()):  # the writers print what they write
                        write()
                finally:
                    os.chdir(here)
                shutil.copyfile(os.path.join(folder, file_name), path)
        return make

    def phonon_files(name, atoms, multiples):
        """The unit cell as phonopy's POSCAR, and its phonons: the mesh's frequencies with and without eigenvectors
        beside it, the yaml files of a band path, of q-points and of the displacements, and the animations of its modes
        at Gamma and at the edge of the zone along a*."""
        from phonopy.interface.vasp import get_vasp_structure_lines, read_vasp_from_strings
        from phonopy.phonon.animation import Animation
        poscar = "\n".join(get_vasp_structure_lines(phonopy_atoms(atoms))) + "\n"
        unit = read_vasp_from_strings(poscar)  # in the order of the POSCAR, as phonopy reads it in a run
        phonon = Phonopy(unit, supercell_matrix=np.diag(multiples))
        phonon.generate_displacements(distance=0.01)
        phonon.forces = [springs(phonon.supercell, cell) for cell in phonon.supercells_with_displacements]
        phonon.produce_force_constants()
        mesh = [4, 4, 4] if len(unit.symbols) < 4 else [3, 3, 2]
        path = [[[0, 0, 0], [0.5, 0, 0]], [[0.5, 0, 0], [0.5, 0.5, 0]]]
        structure = expect(in_angstrom(unit))

        def mesh_file(eigenvectors):
            def make():
                phonon.run_mesh(mesh, with_eigenvectors=eigenvectors)
                phonon.write_yaml_mesh()
            return make

        def frequencies(eigenvectors):
            """What the POSCAR beside mesh.yaml shows of its modes: of more than 20 q-points those of the first, in
            THz; the real part of each eigenvector over the root of its atom's mass."""
            phonon.run_mesh(mesh, with_eigenvectors=True)
            result = phonon.get_mesh_dict()
            points = range(len(result["qpoints"]) if len(result["qpoints"]) <= 20 else 1)
            modes = []
            for k in points:
                for band, frequency in enumerate(result["frequencies"][k]):
                    vector = result["eigenvectors"][k][:, band].real.reshape(-1, 3) / np.sqrt(unit.masses)[:, None]
                    modes.append((frequency, vector if eigenvectors else None))
            wanted = expect(in_angstrom(unit))
            wanted.vibrations = [modes]
            wanted.tolerance = 1e-9  # the digits of the frequencies
            # The reader divides by the masses of the program's own table (silicon's 28.09 against phonopy's 28.0855).
            wanted.displacement_tolerance = 1e-4
            return wanted

        def animation(q):
            """The modes of an animation at q in phonopy's own orientation of the cell, copied over the cells that
            hold a whole wave, each copy at its phase (phonopy's eigenvectors leave out the atom's place)."""
            waves = Animation(q, phonon.dynamical_matrix)
            waves._set_cell_oriented()
            copies = [max(1, round(1 / abs(x))) if abs(x) > 1e-9 else 1 for x in q]
            translations = [np.array((i, j, k)) for k in range(copies[2]) for j in range(copies[1])
                            for i in range(copies[0])]
            lattice = waves._lattice_oriented
            fractions = np.linalg.solve(lattice.T, waves._positions_oriented.T).T
            places = [fractions + t for t in translations]
            copy = Atoms(list(unit.symbols) * len(places), cell=lattice * np.array(copies)[:, None], pbc=True,
                         positions=np.concatenate(places) @ lattice)
            wanted = expect(copy, 1e-6)  # and the frequencies, and each part of a displacement, to 1e-6
            wanted.displacement_tolerance = 2e-6  # its real and imaginary parts' last digits, turned by the phase
            modes = []
            for band, value in enumerate(waves._eigenvalues):
                waves._set_displacements(band)
                u = waves._get_oriented_displacements(waves._displacements)
                shown = [(u * np.exp(2j * np.pi * (place @ np.array(q)))[:, None]).real for place in places]
                frequency = np.sign(value) * np.sqrt(abs(value)) * VaspToTHz
                modes.append((frequency, np.concatenate(shown)))
            wanted.vibrations = [modes]
            return wanted

        def frames(kind):
            """The frames of the highest mode at Gamma as an animation of four frames (of each mode, for Jmol)
            draws them: the positions moved by the imaginary part of the displacement at each frame's phase."""
            waves = Animation([0, 0, 0], phonon.dynamical_matrix)
            waves._set_cell_oriented()
            last = 3 * len(unit.symbols) - 1
            waves._set_displacements(last)
            if kind == "poscar":  # the cell as it is
                lattice, start, u = np.array(unit.cell), waves._positions @ np.array(unit.cell), waves._displacements
            else:
                lattice, start = waves._lattice_oriented, waves._positions_oriented
                u = waves._get_oriented_displacements(waves._displacements)
            if kind == "jmol":  # the cell's positions, once for each mode
                return expect([Atoms(unit.symbols, start)] * (last + 1), 1e-9)
            images = [Atoms(unit.symbols, start + (u * np.exp(2j * np.pi * i / 4)).imag, cell=lattice, pbc=True)
                      for i in range(4)]
            if kind == "xyz":
                return expect(images, 1e-9, periodic=False)
            if kind == "arc":  # the cell's lengths and angles to four decimals
                return expect(images, 2e-4)
            return expect(images[0], 1e-9)

        def animated(kind, file_name):
            last = 3 * len(unit.symbols)
            return written(lambda: phonon.write_animation([0, 0, 0], anime_type=kind, band_index=last, amplitude=1,
                                                          num_div=4), file_name)

        def modulated(path):
            with contextlib.redirect_stdout(io.StringIO()):
                phonon.set_modulations(multiples, [[[0.5, 0, 0], 1, 1.0, 0]])
            written(phonon.write_modulations, "MPOSCAR-001")(path)

        phonon.set_modulations(multiples, [[[0.5, 0, 0], 1, 1.0, 0]])
        modulation = phonon.get_modulated_supercells()[0]

        def thermal_run():
            phonon.run_mesh(mesh, with_eigenvectors=True, is_mesh_symmetry=False)  # phonopy's matrices need all points
            phonon.run_thermal_displacement_matrices(t_min=0, t_max=300, t_step=100)

        def thermal():
            """The POSCAR beside thermal_displacement_matrices.yaml: each atom's matrix at each temperature, to the
            five decimals written."""
            thermal_run()
            matrices = phonon.thermal_displacement_matrices
            wanted = expect(in_angstrom(unit))
            wanted.tensors = (list(matrices.temperatures), np.array(matrices.thermal_displacement_matrices).real)
            return wanted

        from phonopy.units import VaspToTHz
        folder = f"phonopy/{name}/phonons/"
        listed = {
            folder + "POSCAR": (lambda path: write_text(path, poscar), frequencies(True)),
            folder + "mesh.yaml": (written(mesh_file(True), "mesh.yaml"), "no reader"),
            folder + "band.yaml": (written(lambda: (phonon.run_band_structure(path),
                                                    phonon.write_yaml_band_structure()), "band.yaml"), "no reader"),
            folder + "qpoints.yaml": (written(lambda: (phonon.run_qpoints([[0, 0, 0], [0.5, 0.5, 0.5]]),
                                                       phonon.write_yaml_qpoints_phonon()), "qpoints.yaml"),
                                      "no reader"),
            folder + "phonopy_disp.yaml": (written(lambda: phonon.save("phonopy_disp.yaml"), "phonopy_disp.yaml"),
                                           "no reader"),
            folder + "anime.ascii": (written(lambda: phonon.write_animation([0, 0, 0]), "anime.ascii"),
                                     animation([0, 0, 0])),
            folder + "anime_X.ascii": (written(lambda: phonon.write_animation([0.5, 0, 0], filename="anime_X.ascii"),
                                               "anime_X.ascii"), animation([0.5, 0, 0])),
            folder + "anime.arc": (animated("arc", "anime.arc"), frames("arc")),
            folder + "anime.xyz": (animated("xyz", "anime.xyz"), frames("xyz")),
            folder + "anime.xyz_jmol": (animated("jmol", "anime.xyz_jmol"), frames("jmol")),
            folder + "APOSCAR-000": (animated("poscar", "APOSCAR-000"), frames("poscar")),
            folder + "MPOSCAR-001": (modulated, expect(in_angstrom(modulation), 1e-9)),
            f"phonopy/{name}/frequencies/POSCAR": (lambda path: write_text(path, poscar), frequencies(False)),
            f"phonopy/{name}/frequencies/mesh.yaml": (written(mesh_file(False), "mesh.yaml"), "no reader"),
            f"phonopy/{name}/thermal/POSCAR": (lambda path: write_text(path, poscar), thermal()),
            f"phonopy/{name}/thermal/thermal_displacement_matrices.yaml": (
                written(lambda: (thermal_run(), phonon.write_yaml_thermal_displacement_matrices()),
                        "thermal_displacement_matrices.yaml"), "no reader"),
        }
        return listed

    formats = {  # the mode, then phonopy's names of the unit cell, the perfect supercell and the first displaced one
        "vasp": ("POSCAR", "SPOSCAR", "POSCAR-001"), "abinit": ("unitcell.in", "supercell.in", "supercell-001.in"),
        "qe": ("unitcell.in", "supercell.in", "supercell-001.in"), "elk": ("elk.in", "supercell.in", "supercell-001.in"),
        "wien2k": ("case.struct", "case.structS", "case.structS-001.in"),
        "siesta": ("input.fdf", "supercell.fdf", "supercell-001.fdf"), "dftbp": ("geo.gen", "geo.genS", "geo.genS-001"),
        "crystal": ("crystal.d12", "supercell.d12", "supercell-001.d12"),
        "turbomole": ("control/coord", "supercell/coord", "supercell-001/coord"),
        "aims": ("geometry.in", "geometry.in.supercell", "geometry.in-001"),
        "castep": ("unitcell.cell", "supercell.cell", "supercell-001.cell"),
        "fleur": ("fleur.in", "supercell.in", "supercell-001.in"), "abacus": ("STRU", "STRU.in", "STRU-001")}
    # Of these, the program rightly reads no structure (fuzz/real_files.txt says why): SIESTA's species by number
    # without their labels, which the including input gives, CRYSTAL's inputs of an EXTERNAL geometry, and the
    # layouts of the codes that it has no reader for, which must not pass for another code's input of the same name.
    unread = {"siesta": "refused", "crystal": "refused", "turbomole": "no reader", "aims": "no reader",
              "castep": "no reader", "fleur": "no reader", "abacus": "no reader"}
    listed = {}
    for name, (atoms, multiples) in cells.items():
        for mode, (unit_name, super_name, displaced_name) in formats.items():
            scale = 1 / Bohr if mode in in_bohr else 1.0
            unit = phonopy_atoms(atoms, scale)
            if mode == "abacus":  # its writer gives each atom its moment
                unit.magnetic_moments = [0.0] * len(unit.symbols)
            phonon = Phonopy(unit, supercell_matrix=np.diag(multiples))
            phonon.generate_displacements(distance=0.01 * scale)
            info = structure_info(mode, unit)
            tolerance = 1e-5 if mode in in_bohr else 1e-6  # the unit as the codes take it differs in its 8th digit
            folder = f"phonopy/{name}/{mode}/"
            # CRYSTAL's writer adds ".d12", and the geometry's ".ext", to the name that it is given.
            # TURBOMOLE's writes a folder of its name with the coord and control files in it.
            given = unit_name.removesuffix(".d12").removesuffix("/coord")
            unit_info = info[1:] if mode == "fleur" else info  # its writer of one cell takes no file name
            write_unit = (lambda u=unit, m=mode, i=unit_info, g=given: write_crystal_structure(
                g, u, interface_mode=m, optional_structure_info=i))
            extra = {"supercell_matrix": np.diag(multiples)}
            write_all = (lambda p=phonon, m=mode, i=info, e=extra: write_supercells_with_displacements(
                m, p.supercell, p.supercells_with_displacements, i, additional_info=e))
            cells_written = [(unit_name, write_unit, unit), (super_name, write_all, phonon.supercell),
                             (displaced_name, write_all, phonon.supercells_with_displacements[0])]
            for file_name, write, cell in cells_written:
                listed[folder + file_name] = (written(write, file_name),
                                              unread.get(mode) or expect(in_angstrom(cell, 1 / scale), tolerance))
                if mode == "crystal":  # the geometry that the input takes as EXTERNAL, in CRYSTAL's fort.34 layout
                    ext = file_name.replace(".d12", ".ext")
                    listed[folder + ext] = (written(write, ext), "no reader")
        listed.update(phonon_files(name, atoms, multiples))
    return listed


# The grids of pymatgen's test files (Debian's pymatgen-test-files, which CI installs), read and written again by
# pymatgen's Chgcar, Locpot and Elfcar (a density, spin-polarised and noncollinear, a potential, an ELF of two spins, and
# VASP 4's layout, which names no elements) and by ASE's VaspChargeDensity (CHGCAR and CHG, each with and without spin);
# then the spin density's first block of a skew cell as ASE's cube with an origin, and that cube copied by Open Babel.
# Each is held to the structure that the writer was given, to the digits that it writes.
def grid_files(folder):
    from ase.calculators.vasp import VaspChargeDensity
    from pymatgen.io.ase import AseAtomsAdaptor
    from pymatgen.io.vasp.outputs import Chgcar, Elfcar, Locpot
    tests = "/usr/share/doc/pymatgen-test-files/examples/test_files/"

    def rewritten(kind, source, **options):
        return lambda path: kind.from_file(tests + source).write_file(path, **options)

    def structure_of(kind, source, tolerance=1e-6):  # pymatgen writes the cell and the fractions with six decimals
        return lambda path: expect(AseAtomsAdaptor.get_atoms(kind.from_file(tests + source).structure), tolerance)

    def ase_rewritten(source, format):
        return lambda path: VaspChargeDensity(tests + source).write(path, format=format)

    listed = {}
    for name, kind, source in [("nospin/CHGCAR", Chgcar, "CHGCAR.nospin"), ("spin/CHGCAR", Chgcar, "CHGCAR.spin"),
                               ("noncollinear/CHGCAR", Chgcar, "CHGCAR.NiO_SOC.gz"), ("LOCPOT", Locpot, "LOCPOT"),
                               ("ELFCAR", Elfcar, "ELFCAR.gz")]:
        listed[f"pymatgen/grids/{name}"] = (rewritten(kind, source), structure_of(kind, source))
    listed["pymatgen/grids/vasp4/CHGCAR"] = (rewritten(Chgcar, "CHGCAR.nospin", vasp4_compatible=True), "refused")
    # Bader's inputs: the all-electron core density, which pymatgen writes again only as a density without
    # augmentation occupancies, and its sum with the valence's as pymatgen adds them up; a density without
    # augmentation occupancies named as a partial one
    def bare(source):
        def write_bare(path):
            density = Chgcar.from_file(tests + source)
            Chgcar(density.poscar, density.data).write_file(path)
        return write_bare

    def summed(path):
        core, valence = (Chgcar.from_file(tests + f"bader/AECCAR{n}.gz") for n in (0, 2))
        core.linear_add(valence).write_file(path)

    listed["pymatgen/grids/bader/AECCAR0"] = (bare("bader/AECCAR0.gz"), structure_of(Chgcar, "bader/AECCAR0.gz"))
    listed["pymatgen/grids/bader/CHGCAR_sum"] = (summed, structure_of(Chgcar, "bader/AECCAR0.gz"))
    listed["pymatgen/grids/PARCHG"] = (bare("CHGCAR.nospin"), structure_of(Chgcar, "CHGCAR.nospin"))
    for name, source, format in [("CHGCAR", "CHGCAR.nospin", "chgcar"), ("spin/CHGCAR", "CHGCAR.spin", "chgcar"),
                                 ("CHG", "CHGCAR.nospin", "chg"), ("spin/CHG", "CHGCAR.spin", "chg")]:
        listed[f"ase/grids/{name}"] = (ase_rewritten(source, format), structure_of(Chgcar, source))

    def ase_cube(path):
        density = VaspChargeDensity(tests + "CHGCAR.spin")
        write(path, density.atoms[-1], data=density.chg[-1], origin=(0.3, -0.2, 0.1))

    cube = os.path.join(folder, "ase/grids/Li.cube")
    listed["ase/grids/Li.cube"] = (ase_cube, lambda path: expect(read(path, format="cube"), 1e-5))
    listed["openbabel/grids/Li.cube"] = (obabel(cube), lambda path: expect(read(cube, format="cube"), 1e-5))
    return listed


def all_files(folder):
    listed = dict(files)
    listed.update(openbabel_files(folder))
    try:
        listed.update(gemmi_files())
        listed.update(gemmi_benzene(folder))
    except ImportError as problem:
        failed.append(f"gemmi: {problem}")
    try:
        listed.update(phonopy_files())
    except ImportError as problem:
        failed.append(f"phonopy: {problem}")
    listed.update(grid_files(folder))
    return listed


# --- The judge: what real_files_check --dump wrote of a file, held to what the writer was given. ---

def read_dump(path):
    """The outcome of a dump's first line, and its records, each with its cell vectors and its atoms (element,
    positions a step, charges)."""
    records, record, atom, modes = [], None, None, None
    with open(path) as dump:
        lines = dump.read().splitlines()
    outcome = lines[0] if lines else ""
    for line in lines[1:]:
        depth = (len(line) - len(line.lstrip(" "))) // 2
        words = line.split()
        if not words:
            continue
        if depth == 0:  # a record, or a line of a text that breaks across lines, such as the info text
            if words[0] == "record":
                record = {"cell": None, "atoms": [], "vibrations": [], "lattices": []}
                records.append(record)
        elif record is None:
            continue
        elif depth == 1:
            atom = {} if words[0] == "atom" else None
            if atom is not None:
                record["atoms"].append(atom)
            modes = [] if words[0] == "vibrations" else None
            if modes is not None:
                record["vibrations"].append(modes)
            if words[0] == "step":
                record["lattices"].append(None)
            if words[0] == "tensorTemperatures":
                record["temperatures"] = [float(w) for w in words[1:]]
        elif modes is not None:  # a set's modes, each with its fields
            if depth == 2 and words[0] == "mode":
                modes.append({})
            elif depth == 3 and modes and len(words) > 1:
                modes[-1][words[0]] = [float(w) for w in words[1:]] if words[0] != "name" else words[1:]
        elif depth == 2 and words[0] == "lattice" and record["lattices"] and atom is None:
            record["lattices"][-1] = np.array([float(w) for w in words[1:10]]).reshape(3, 3)
        elif depth == 2 and words[0] == "vectors" and record["cell"] is None:
            record["cell"] = np.array([float(w) for w in words[1:10]]).reshape(3, 3)
        elif depth == 2 and atom is not None and len(words) > 1:
            atom[words[0]] = words[1:]
    return outcome, records


def element_number(symbol):
    from ase.data import atomic_numbers
    return atomic_numbers[symbol]


def judge_one(name, wanted, dump):
    outcome, records = read_dump(dump)
    if not outcome.startswith(("clean", "said")):
        return [f"{name}: {outcome}"]
    wanted_records = [wanted] + wanted.more
    if len(records) != len(wanted_records):
        return [f"{name}: {len(records)} structures read, {len(wanted_records)} written"]
    problems = []
    for number, (one, record) in enumerate(zip(wanted_records, records)):
        problems += judge_record(name if number == 0 else f"{name}, structure {number + 1}", one, record)
    return problems


def placements(atom, count):
    """The atom's place in each step, None in a step that it is not part of: "none", or none given after its last."""
    words, places, k = atom.get("positions", []), [], 0
    while k < len(words):
        if words[k] == "none":
            places.append(None)
            k += 1
        else:
            places.append([float(x) for x in words[k:k + 3]])
            k += 3
    return places + [None] * (count - len(places))


def judge_record(name, wanted, record):
    paired = {a["partner"][0] for a in record["atoms"] if "partner" in a}  # a GULP core's shell, which is hidden
    atoms = [a for a in record["atoms"] if "isLatticeImage" not in a and a.get("number", [""])[0] not in paired]
    problems = []
    count = len(wanted.steps)
    read = max(len(placements(a, 0)) for a in atoms) if atoms else 0
    if read != count:
        return [f"{name}: {read} steps read, {count} written"]
    for step, (symbols, positions) in enumerate(wanted.steps):
        present = [(int(a["element"][0]), places[step]) for a in atoms
                   if (places := placements(a, count))[step] is not None]
        elements = [element for element, _ in present]
        places = np.array([place for _, place in present])
        numbers = [element_number(s) for s in symbols]
        if wanted.cell is not None:
            cell, read_cell = wanted.cell, record["cell"]
            if wanted.cells is not None:  # each step's own
                lattices = record["lattices"]
                cell, read_cell = wanted.cells[step], lattices[step] if step < len(lattices) else None
            if read_cell is None:
                return [f"{name}: read without its cell"]
            expected, read = lengths_angles(cell), lengths_angles(read_cell)
            if np.abs(expected - read).max() > max(wanted.tolerance, 1e-6) and (step == 0 or wanted.cells):
                problems.append(f"{name}, step {step + 1}: cell {np.round(read, 6)}, written {np.round(expected, 6)}")
            fractions = np.linalg.solve(cell.T, np.array(positions).T).T
            read_fractions = np.linalg.solve(read_cell.T, places.T).T
            problems += match_sites(f"{name}, step {step + 1}", list(zip(numbers, fractions)),
                                    list(zip(elements, read_fractions)), cell, wanted.tolerance)
            continue
        if elements != numbers:
            return problems + [f"{name}, step {step + 1}: elements {elements}, written {numbers}"]
        if wanted.distances_only:
            far = np.abs(distance_matrix(places) - distance_matrix(np.array(positions))).max()
        else:
            far = np.abs(places - np.array(positions)).max()
        if far > wanted.tolerance:
            problems.append(f"{name}, step {step + 1}: positions off by {far:.2g} angstrom")
    if wanted.occupancies is not None:
        read = sorted((int(a["element"][0]), float(a.get("occupancy", ["1"])[0])) for a in atoms)
        if read != sorted((element_number(s), o) for s, o in wanted.occupancies):
            problems.append(f"{name}: occupancies {read}, written {sorted(wanted.occupancies)}")
    if wanted.vibrations is not None:
        problems += judge_vibrations(name, wanted, record["vibrations"])
    if wanted.tensors is not None:
        problems += judge_tensors(name, wanted.tensors, record.get("temperatures", []), atoms)
    if wanted.charges is not None:
        read = [float(a.get("charge1", ["nan"])[0]) for a in atoms if placements(a, count)[0] is not None]
        if len(read) != len(wanted.charges) or not np.abs(np.array(read) - np.array(wanted.charges)).max() <= 1e-6:
            problems.append(f"{name}: charges {read}, written {wanted.charges}")
    return problems


def judge_vibrations(name, wanted, sets):
    """Each set's modes: their number, each one's frequency and displacements (of the atoms that are no lattice
    image), to the digits written."""
    if [len(modes) for modes in sets] != [len(modes) for modes in wanted.vibrations]:
        return [f"{name}: sets of {[len(m) for m in sets]} modes read, of {[len(m) for m in wanted.vibrations]} written"]
    problems = []
    for number, (modes, read) in enumerate(((w, r) for ws, rs in zip(wanted.vibrations, sets) for w, r in zip(ws, rs))):
        frequency, displacements = modes
        if abs(read["frequency"][0] - frequency) > wanted.tolerance:
            problems.append(f"{name}, mode {number + 1}: frequency {read['frequency'][0]}, written {frequency:.10f}")
        shown = np.array(read.get("displacements", []))
        if displacements is None and len(shown):
            problems.append(f"{name}, mode {number + 1}: displacements read, none written")
        elif displacements is not None and (len(shown) < displacements.size or np.abs(
                shown[:displacements.size] - displacements.ravel()).max() > wanted.displacement_tolerance):
            problems.append(f"{name}, mode {number + 1}: displacements {shown[:6]}..., written "
                            f"{displacements.ravel()[:6]}...")
    return problems


def judge_tensors(name, wanted, temperatures, atoms):
    """The temperatures, and each atom's matrix at each of them, to the five decimals written."""
    written_temperatures, matrices = wanted
    if not np.allclose(temperatures, written_temperatures):
        return [f"{name}: matrices at {temperatures} K read, at {written_temperatures} K written"]
    problems = []
    for number, atom in enumerate(atoms):
        read = np.array([float(w) for w in atom.get("tensors", [])])
        expected = matrices[:, number].ravel()
        if read.shape != expected.shape or np.abs(read - expected).max() > 5.1e-6:
            problems.append(f"{name}, atom {number + 1}: matrices {read[:9]}..., written {expected[:9]}...")
    return problems


def distance_matrix(places):
    return np.linalg.norm(places[:, None, :] - places[None, :, :], axis=2)


def judge(folder, dump_folder):
    problems = []
    listed = all_files(folder)
    for name, (_, wanted) in listed.items():
        dump = os.path.join(dump_folder, name + ".txt")
        if not os.path.exists(os.path.join(folder, name)):  # its writer is missing or failed
            problems.append(f"{name}: not written")
            continue
        if not os.path.exists(dump):
            problems.append(f"{name}: no dump")
            continue
        if callable(wanted):  # held to another reader's reading of the file
            wanted = wanted(os.path.join(folder, name))
        if isinstance(wanted, str):
            with open(dump) as text:
                if not text.readline().startswith(wanted):
                    problems.append(f"{name}: not {wanted}")
            continue
        problems += judge_one(name, wanted, dump)
    problems += [f"not written: {line}" for line in failed]  # a writer that could not be imported lists no file
    for line in problems:
        print(line)
    print(f"judged {len(listed)} files: {len(problems)} problems")
    return 1 if problems else 0


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--judge":
        sys.exit(judge(sys.argv[2], sys.argv[3]))
    folder = sys.argv[1] if len(sys.argv) > 1 else "real-files"
    # Open Babel and gemmi convert files of ASE and pymatgen, which are written first.
    listed = all_files(folder)
    for name in sorted(listed, key=lambda n: n.startswith(("openbabel/", "gemmi/benzene"))):
        attempt(folder, name, listed[name][0])
    for line in failed:
        print("not written:", line, file=sys.stderr)
    sys.exit(1 if failed else 0)  # every writer is a test package, which ./test installs


if __name__ == "__main__":
    main()
