#!/usr/bin/env python3
"""Writes small structures with ASE, pymatgen, Open Babel and gemmi, in the formats that wxOsprey reads, into a folder.

    scripts/write_real_files.py build/real-files

These files come from programs other than ours, so fuzz/real_files.txt lists them (root "written") among the real files
that must open clean, and damage_check may take them too. A writer that is missing or fails is named and passed over.
"""
import os
import subprocess
import sys

import numpy as np
from ase import Atoms
from ase.build import bulk, molecule
from ase.io import write

folder = sys.argv[1] if len(sys.argv) > 1 else "real-files"
failed = []


def attempt(name, make):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        make(path)
    except Exception as problem:  # a writer of another version may refuse one of these
        failed.append(f"{name}: {problem}")
        if os.path.exists(path):
            os.remove(path)


# Rock salt with the cubic cell (ASE's bulk, a = 5.64 angstrom), rutile TiO2 (a = 4.594, c = 2.959, x = 0.305: the
# textbook structure) and water and benzene from ASE's table of molecules.
salt = bulk("NaCl", "rocksalt", a=5.64, cubic=True)
rutile = Atoms("Ti2O4", cell=[4.594, 4.594, 2.959], pbc=True,
               scaled_positions=[(0, 0, 0), (0.5, 0.5, 0.5), (0.305, 0.305, 0), (0.695, 0.695, 0),
                                 (0.805, 0.195, 0.5), (0.195, 0.805, 0.5)])
water = molecule("H2O", vacuum=3.0)
benzene = molecule("C6H6")
silicon = bulk("Si", "diamond", a=5.431)

ase_files = {
    "ase/NaCl.cif": (salt, "cif"),
    "ase/TiO2.cif": (rutile, "cif"),
    "ase/water.xyz": (water, "xyz"),
    "ase/benzene_ext.xyz": (benzene, "extxyz"),
    "ase/NaCl/POSCAR": (salt, "vasp"),
    "ase/TiO2/POSCAR": (rutile, "vasp"),
    "ase/Si/CONTCAR": (silicon, "vasp"),
    "ase/pw/NaCl.pwi": (salt, "espresso-in"),
    "ase/NaCl.gen": (salt, "gen"),
    "ase/water.gen": (water, "gen"),
    "ase/TiO2.struct": (rutile, "struct"),
    "ase/NaCl/CONFIG": (salt, "dlp4"),
    "ase/elk/elk.in": (salt, "elk-in"),
    "ase/NaCl.abi": (salt, "abinit-in"),
    "ase/water.cube": (water, "cube"),
    "ase/benzene.pdb": (benzene, "proteindatabank"),
    "ase/TiO2.pdb": (rutile, "proteindatabank"),
    "ase/TiO2.ascii": (rutile, "v-sim"),
    "ase/water.com": (water, "gaussian-in"),
    "ase/water.inp": (water, "gamess-us-in"),
    "ase/NaCl.car": (salt, "dmol-car"),
}
for name, (atoms, format) in ase_files.items():
    if format == "cube":
        attempt(name, lambda path, a=atoms: write(path, a, format="cube", data=np.ones((4, 4, 4))))
    elif format == "espresso-in":
        attempt(name, lambda path, a=atoms: write(path, a, format=format,
                                                  pseudopotentials={"Na": "Na.upf", "Cl": "Cl.upf"}))
    else:
        attempt(name, lambda path, a=atoms, f=format: write(path, a, format=f))

try:
    from pymatgen.core import Lattice, Molecule, Structure
    from pymatgen.io.cif import CifWriter
    from pymatgen.io.gaussian import GaussianInput
    from pymatgen.io.vasp import Poscar
    from pymatgen.io.xyz import XYZ

    # CsCl (a = 4.123 angstrom) and a methane molecule (C-H 1.089 angstrom).
    cscl = Structure(Lattice.cubic(4.123), ["Cs", "Cl"], [[0, 0, 0], [0.5, 0.5, 0.5]])
    d = 1.089 / 3 ** 0.5
    methane = Molecule(["C", "H", "H", "H", "H"], [[0, 0, 0], [d, d, d], [-d, -d, d], [-d, d, -d], [d, -d, -d]])
    attempt("pymatgen/CsCl.cif", lambda path: CifWriter(cscl).write_file(path))
    attempt("pymatgen/CsCl_symmetrized.cif", lambda path: CifWriter(cscl, symprec=0.01).write_file(path))
    attempt("pymatgen/CsCl/POSCAR", lambda path: Poscar(cscl).write_file(path))
    attempt("pymatgen/methane.xyz", lambda path: XYZ(methane).write_file(path))
    attempt("pymatgen/methane.gjf", lambda path: GaussianInput(methane, functional="B3LYP", basis_set="6-31G(d)")
            .write_file(path, cart_coords=True))
except ImportError as problem:
    failed.append(f"pymatgen: {problem}")

# Open Babel converts ASE's benzene and water; its own formats of a molecule.
source = os.path.join(folder, "ase/benzene.pdb")
for suffix in ["cml", "hin", "mol", "sd", "xyz", "gjf", "inp", "pdb"]:
    def convert(path, suffix=suffix):
        subprocess.run(["obabel", source, "-O", path] + (["-o", "gamin"] if suffix == "inp" else []),
                       check=True, capture_output=True)
    attempt(f"openbabel/benzene.{suffix}", convert)

try:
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

    def small_cif(path):
        document = gemmi.cif.Document()
        block = document.add_new_block("NaCl")
        small.setup_cell_images()
        block.set_pair("_cell_length_a", "5.64")
        block.set_pair("_cell_length_b", "5.64")
        block.set_pair("_cell_length_c", "5.64")
        block.set_pair("_cell_angle_alpha", "90")
        block.set_pair("_cell_angle_beta", "90")
        block.set_pair("_cell_angle_gamma", "90")
        block.set_pair("_symmetry_space_group_name_H-M", gemmi.cif.quote("F m -3 m"))
        loop = block.init_loop("_atom_site_", ["label", "type_symbol", "fract_x", "fract_y", "fract_z", "occupancy"])
        for site in small.sites:
            loop.add_row([site.label, site.type_symbol, str(site.fract.x), str(site.fract.y), str(site.fract.z), "1"])
        document.write_file(path)

    attempt("gemmi/NaCl.cif", small_cif)
    attempt("gemmi/benzene.pdb", lambda path: gemmi.read_structure(source).write_pdb(path))
except ImportError as problem:
    failed.append(f"gemmi: {problem}")

for line in failed:
    print("not written:", line, file=sys.stderr)
