#!/usr/bin/env python3
"""Opens large files in the whole program and in ASE and gemmi, and prints the time and peak memory of each process.

    xvfb-run -a benchmarks/large_files.py build/wxosprey [SAMPLES]

The XYZ, PDB, SD, GULP and CIF files are generated. The vasprun.xml and OUTCAR are a real relaxation from SAMPLES (by default
../shared/samples/vasp) with its ionic steps repeated, so that every reader takes them as they are. Nothing is kept:
the files are written to a temporary folder. Needs a display for the program (run under xvfb-run).
"""
import os
import random
import re
import subprocess
import sys
import tempfile
from pathlib import Path


def write_xyz(path, waters=333_334):
    # A box of water, one molecule on each point of a 3.1 angstrom grid, so that the file has bonds as an MD snapshot does.
    side = round(waters ** (1 / 3)) + 1
    random.seed(1)
    lines = [f"{3 * waters}\nwater box\n"]
    for i in range(waters):
        o = (i % side * 3.1, i // side % side * 3.1, i // (side * side) * 3.1)
        jitter = random.uniform(-0.2, 0.2)
        lines.append(f"O {o[0] + jitter:9.4f} {o[1]:9.4f} {o[2]:9.4f}\n")
        lines.append(f"H {o[0] + jitter + 0.957:9.4f} {o[1]:9.4f} {o[2]:9.4f}\n")
        lines.append(f"H {o[0] + jitter - 0.24:9.4f} {o[1] + 0.927:9.4f} {o[2]:9.4f}\n")
    path.write_text("".join(lines))


def write_pdb(path, atoms=97_000):
    # As the loader benchmark: a chain of carbon atoms on a 1.5 angstrom grid.
    lines = ["CRYST1   70.000   70.000   70.000  90.00  90.00  90.00 P 1\n"]
    for i in range(atoms):
        p = (i % 46 * 1.5, i // 46 % 46 * 1.5, i // (46 * 46) * 1.5)
        lines.append(f"ATOM  {(i + 1) % 100000:5d}  CA  ALA A{i // 10 % 10000:4d}    "
                     f"{p[0]:8.3f}{p[1]:8.3f}{p[2]:8.3f}  1.00 20.00           C\n")
    lines.append("END\n")
    path.write_text("".join(lines))


def write_sdf(path, molecules=16_000):
    # Many small molecules in one file: each becomes a document of its own, so the cost of one must not grow with those
    # before it.
    block = ("water\n  generated\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n"
             "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
             "    0.9570    0.0000    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
             "   -0.2400    0.9270    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
             "  1  2  1  0\n  1  3  1  0\nM  END\n$$$$\n")
    path.write_text(block * molecules)


def write_gin(path, configurations=40_000):
    # As write_sdf, in a GULP input: one argon atom in a cubic cell per configuration.
    lines = ["single\n"]
    for i in range(configurations):
        lines.append(f"cell\n{5 + i % 7 * 0.1:.2f} 5.0 5.0 90 90 90\nfractional\nAr core 0.0 0.0 0.0\n")
    path.write_text("".join(lines))


def write_cif(path, group, sites=100_000):
    # Random general sites in a 400 angstrom cube: in F m -3 m far more atoms than are shown, in P 1 the same rows.
    random.seed(1)
    lines = ["data_large\n_cell_length_a 400\n_cell_length_b 400\n_cell_length_c 400\n_cell_angle_alpha 90\n",
             f"_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M '{group}'\n",
             "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"]
    for i in range(sites):
        lines.append(f"C{i + 1} C {random.random():.6f} {random.random():.6f} {random.random():.6f}\n")
    path.write_text("".join(lines))


def repeat_steps(source, path, start, end, size):
    """Repeats the text from the first `start` up to the last `end` until the file has about `size` bytes."""
    text = source.read_text(errors="replace")
    first = text.index(start)
    last = text.rindex(end)
    steps = text[first:last]
    count = max(1, (size - len(text)) // len(steps) + 1)
    path.write_text(text[:first] + steps * count + text[last:])


def measure(command):
    timed = ["/usr/bin/time", "-f", "%e %M"] + command
    result = subprocess.run(timed, capture_output=True, text=True)
    if result.returncode != 0 and "too large to show" not in result.stderr:
        return f"failed: {result.stderr.strip().splitlines()[-2:]}"
    seconds, kilobytes = result.stderr.strip().splitlines()[-1].split()
    return f"{float(seconds):.2f} s, {int(kilobytes) / 1024:.0f} MB"


def main():
    program = Path(sys.argv[1]).resolve()
    samples = Path(sys.argv[2] if len(sys.argv) > 2 else Path(__file__).parents[1] / "../shared/samples/vasp")
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        (folder / "quit.scr").write_text("quit\n")
        write_xyz(folder / "water.xyz")
        write_pdb(folder / "large.pdb")
        write_sdf(folder / "many.sdf")
        write_gin(folder / "many.gin")
        write_cif(folder / "fm-3m.cif", "F m -3 m")  # refused: too large to show
        write_cif(folder / "p1.cif", "P 1")
        repeat_steps(samples / "AgAc-relax-vas/vasprun.xml", folder / "vasprun.xml", "<calculation>",
                     "<calculation>", 39_000_000)
        outcar = folder / "relax" / "OUTCAR"
        outcar.parent.mkdir()
        repeat_steps(samples / "AgAc-relax-out/OUTCAR", outcar, "--------------------------------------- Iteration",
                     " General timing", 9_000_000)
        ours = ["env", f"HOME={folder}", str(program), "-s", str(folder / "quit.scr")]
        python = ["/usr/bin/python3", "-c"]  # Debian's, with python3-ase and python3-gemmi
        rows = [
            ("empty start", ours, None),
            ("water.xyz", ours + [str(folder / "water.xyz")],
             ("ASE", python + [f"import ase.io; ase.io.read('{folder}/water.xyz')"])),
            ("large.pdb", ours + [str(folder / "large.pdb")],
             ("gemmi", python + [f"import gemmi; gemmi.read_structure('{folder}/large.pdb').setup_entities()"])),
            ("many.sdf", ours + [str(folder / "many.sdf")], None),
            ("many.gin", ours + [str(folder / "many.gin")], None),
            ("fm-3m.cif", ours + [str(folder / "fm-3m.cif")], None),
            ("p1.cif", ours + [str(folder / "p1.cif")], None),
            ("vasprun.xml", ours + [str(folder / "vasprun.xml")],
             ("ASE", python + [f"import ase.io; ase.io.read('{folder}/vasprun.xml', index=':')"])),
            ("OUTCAR", ours + [str(outcar)],
             ("ASE", python + [f"import ase.io; ase.io.read('{outcar}', index=':', format='vasp-out')"])),
        ]
        print("| work | size | ours | peer |\n|---|---|---|---|")
        for name, command, peer in rows:
            file = folder / name if name != "OUTCAR" else outcar
            size = f"{file.stat().st_size / 1e6:.0f} MB" if file.exists() else ""
            theirs = f"{peer[0]} {measure(peer[1])}" if peer else ""
            print(f"| {name} | {size} | {measure(command)} | {theirs} |", flush=True)


if __name__ == "__main__":
    main()
