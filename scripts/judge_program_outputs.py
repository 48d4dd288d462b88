#!/usr/bin/python3
"""Holds what wxOsprey read of the cube, XYZ, PDB and MDL files of the program outputs to what ASE and gemmi read.

    scripts/write_program_outputs.sh build/program-outputs
    build/fuzz/real_files_check --list fuzz/real_files.txt --dump build/program-dump programs=build/program-outputs
    scripts/judge_program_outputs.py build/program-outputs build/program-dump/programs

For each such file that opened, it compares the atoms (elements, and positions of every frame to 1e-6 A), the number of
frames, the cell, and of a cube the grid: its shape and box, and its values by their sum, extremes and two sums
weighted by the place of each in the file (as the dump gives them, see GridText in fuzz/real_files_check.cpp). The
values are read with numpy straight from the file. The grids of a VASP file (CHGCAR, CHG, PARCHG, AECCAR, LOCPOT or
ELFCAR, by its name) are held to pymatgen's reading of it (the root "written" has such files, see docs/testing.md).
Elk's plots beside its input or report (RHO3D.OUT and the like) are held to the places and values of their rows.
With --grids first, only the files whose dump holds a grid are judged, and of those only the grids: so it runs over
any root of real files. Prints one line a file and ends with status 1 when any differs. Run it with the Debian Python that has python3-ase,
python3-gemmi and python3-pymatgen.
"""
import math
import pathlib
import sys

import numpy as np
from ase.io import read

from osprey_dump import frames_of, parse_dump

BOHR = 0.529177249  # the reader's bohr in angstrom, which the cube's lengths are converted with
TOLERANCE = 1e-6  # angstrom


def compare_frames(record, images, problems):
    ours = frames_of(record)
    if len(ours) != len(images):
        problems.append(f"{len(ours)} frames, the judge reads {len(images)}")
        return
    for f, ((numbers, positions), image) in enumerate(zip(ours, images)):
        if numbers != list(image.numbers):
            problems.append(f"frame {f + 1}: elements {numbers} against {list(image.numbers)}")
            return
        worst = np.abs(positions - image.positions).max() if len(positions) else 0.0
        if worst > TOLERANCE:
            problems.append(f"frame {f + 1}: a position is {worst:.2e} A off")
            return


def label_number(label):
    """The atomic number of an atom's label as XYZ writers give it: a number (LAMMPS writes an atom's type so unless
    told its element), or a symbol followed by more (CP2K's kinds, such as O1 or H_w)."""
    from ase.data import atomic_numbers
    if label.isdigit():
        return int(label)
    letters = label[:2].capitalize() if label[:2].isalpha() else label[:1].upper()
    return atomic_numbers.get(letters, atomic_numbers.get(letters[:1]))


def xyz_images(path, problems):
    """ASE's frames; where ASE refuses a label, the frames as numpy reads them, each label's element by label_number."""
    try:
        return read(path, index=":", format="xyz")
    except KeyError:
        from ase import Atoms
        problems.append("ASE refuses its labels")
        lines, images = path.read_text().splitlines(), []
        while lines and lines[0].strip():
            count = int(lines[0])
            rows = [line.split() for line in lines[2:2 + count]]
            images.append(Atoms(numbers=[label_number(r[0]) for r in rows],
                                positions=[[float(x) for x in r[1:4]] for r in rows]))
            lines = lines[2 + count:]
        return images


def cube_values(path):
    """Header and values as the file gives them, read with numpy: counts, origin and steps in bohr, the atoms' rows
    (atomic number, charge and position in bohr), values."""
    with open(path) as text:
        text.readline(), text.readline()
        first = text.readline().split()
        natoms = int(first[0])
        origin = np.array([float(w) for w in first[1:4]])
        per_point = int(first[4]) if len(first) > 4 else 1
        counts, steps = [], []
        for _ in range(3):
            words = text.readline().split()
            counts.append(int(words[0]))
            steps.append([float(w) for w in words[1:4]])
        atoms = np.array([[float(w) for w in text.readline().split()] for _ in range(abs(natoms))]).reshape(-1, 5)
        rest = text.read().split()
    if natoms < 0:
        per_point = int(rest[0])
        rest = rest[per_point + 1:]
    values = np.array(rest, dtype=float).reshape(-1, per_point)
    return counts, origin, np.array(steps), atoms, values.T


def compare_cube(path, record, problems, grids_only=False):
    counts, origin, steps, atoms, sets = cube_values(path)
    unit = 1.0 if min(counts) < 0 else BOHR
    counts = [abs(c) for c in counts]
    edges = steps * np.array(counts)[:, None] * unit
    try:
        image = read(path, format="cube")
    except ValueError:  # ASE reads no orbital cube (a negative atom count): the atoms as numpy reads them
        from ase import Atoms
        problems.append("ASE refuses its negative atom count")
        image = Atoms(numbers=atoms[:, 0].astype(int), positions=atoms[:, 2:] * unit, cell=edges)
    notes = problems[:]
    del problems[:]
    if not grids_only:
        compare_frames(record, [image], problems)
    if len(record["grids"]) != len(sets):
        problems.append(f"{len(record['grids'])} grids, the file holds {len(sets)}")
        return
    for line, values in zip(record["grids"], sets):
        fields = [f.split() for f in line.split(" | ")[1:]]
        if [int(c) for c in fields[0]] != counts:
            problems.append(f"grid counts {fields[0]} against {counts}")
        box = np.array([float(x) for x in sum(fields[1:5], [])]).reshape(4, 3)
        if np.abs(box[0] - origin * unit).max() > TOLERANCE or np.abs(box[1:] - edges).max() > TOLERANCE:
            problems.append("grid box differs")
        ours = np.array([float(x) for x in fields[5]])
        # The sums are of doubles added in another order; the extremes are values of the file as they stand.
        theirs, scale = grid_summary(values)
        if (np.abs(ours - theirs) > 1e-12 * scale).any():
            problems.append(f"grid values differ: {ours} against {theirs}")
    cell = image.cell.array
    if np.abs(cell - edges).max() > 1e-5:  # ASE's bohr is CODATA 2014's, the reader's an older one
        problems.append("the cell of the grid differs from ASE's")
    problems += notes if problems else []


def compare_elk_grids(path, record, problems):
    """Elk's plots beside its input or report, each grid NAME against NAME.OUT read with numpy: its counts, then a row
    of each point's Cartesian place in bohr and its value, the first axis fastest; the points of an axis at i / N of
    the box's edge."""
    for line in record["grids"]:
        fields = [f.split() for f in line.split(" | ")]
        plot = path.parent / (fields[0][1] + ".OUT")
        with open(plot) as text:
            counts = [int(w) for w in text.readline().split()[:3]]
        rows = np.loadtxt(plot, skiprows=1)
        if [int(c) for c in fields[1]] != counts or len(rows) != np.prod(counts):
            problems.append(f"{plot.name}: grid counts {fields[1]} against {counts} and {len(rows)} rows")
            continue
        places = rows[:, :3].reshape(counts[2], counts[1], counts[0], 3) * BOHR
        origin = places[0, 0, 0]
        edges = np.array([(places[0, 0, 1] - origin) * counts[0], (places[0, 1, 0] - origin) * counts[1],
                          (places[1, 0, 0] - origin) * counts[2]])
        box = np.array([float(x) for x in sum(fields[2:6], [])]).reshape(4, 3)
        if np.abs(box[0] - origin).max() > TOLERANCE or np.abs(box[1:] - edges).max() > TOLERANCE:
            problems.append(f"{plot.name}: grid box differs")
        values = rows[:, 3].reshape(counts[2], counts[1], counts[0]).transpose(2, 1, 0).ravel()
        theirs, scale = grid_summary(values)
        ours = np.array([float(x) for x in fields[6]])
        if (np.abs(ours - theirs) > 1e-12 * scale).any():
            problems.append(f"{plot.name}: grid values differ: {ours} against {theirs}")


def grid_summary(values):
    """The sum, extremes and two sums weighted by place of values in the dump's order, with the scale of each sum."""
    places = np.arange(1, len(values) + 1)
    weights = [np.ones(len(values)), None, None, places, places % 7 + 1]
    summary = np.array([values.sum(), values.min(), values.max(), (places * values).sum(),
                        ((places % 7 + 1) * values).sum()])
    return summary, np.array([np.abs(w * values).sum() if w is not None else 0.0 for w in weights])


# The grids of a VASP file in the order of the reader's: a CHGCAR's density and magnetisation (and the densities of the
# two spins made of them), the two spins of a LOCPOT or ELFCAR, a CHG's first block alone (its snapshots are steps).
VASP_GRIDS = ("CHGCAR", "PARCHG", "AECCAR", "LOCPOT", "ELFCAR", "CHG")


def vasp_kind(path):
    return next((kind for kind in VASP_GRIDS if kind in path.name.upper()), None)


def compare_vasp_grid(path, record, problems):
    """The grids against pymatgen's reading of the file: its blocks as the file holds them, a density's divided by the
    cell's volume, in the order of the points with the first axis outermost."""
    from pymatgen.io.vasp.outputs import VolumetricData
    kind = vasp_kind(path)
    poscar, data = VolumetricData.parse_file(str(path))[:2]
    structure = poscar.structure
    volume = structure.volume if kind not in ("LOCPOT", "ELFCAR") else 1.0
    # A noncollinear file's three blocks of the magnetisation, whose length pymatgen also gives as "diff".
    keys = ["total", "diff_x", "diff_y", "diff_z"] if "diff_x" in data else [k for k in ("total", "diff") if k in data]
    blocks = [data[k] / volume for k in keys]
    if kind == "CHG":
        blocks = blocks[:1]
    elif kind not in ("LOCPOT", "ELFCAR") and keys == ["total", "diff"]:
        blocks += [(blocks[0] + blocks[1]) / 2, (blocks[0] - blocks[1]) / 2]
    if len(record["grids"]) != len(blocks):
        problems.append(f"{len(record['grids'])} grids, pymatgen reads {len(blocks)}")
        return
    for line, block in zip(record["grids"], blocks):
        fields = [f.split() for f in line.split(" | ")[1:]]
        if [int(c) for c in fields[0]] != list(block.shape):
            problems.append(f"grid counts {fields[0]} against {list(block.shape)}")
            continue
        edges = np.array([float(x) for x in sum(fields[2:5], [])]).reshape(3, 3)
        if np.abs(edges - structure.lattice.matrix).max() > TOLERANCE:
            problems.append("the grid's box is not the cell")
        theirs, scale = grid_summary(block.ravel())
        ours = np.array([float(x) for x in fields[5]])
        # The extremes too are divided by a volume of the reader's own reckoning, to the last digits of a double.
        if (np.abs(ours - theirs) > 1e-12 * scale + 1e-14 * np.abs(theirs)).any():
            problems.append(f"grid {line.split(' | ')[0][5:]} differs: {ours} against {theirs}")


def pdb_images(path):
    """The frames, each with its cell where its CRYST1 gives one (a along x, b in the xy plane), as ASE reads them, in
    the file's order. Where ASE cannot read the file (CP2K leaves the residue number blank), gemmi's frames: its
    models, or, of a file whose frames each end in END (as CP2K writes them), each such block, its atoms in the order of
    their serial numbers."""
    import gemmi
    import warnings
    from ase import Atoms
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")  # of the residue numbers of a file of several models
            return read(path, index=":", format="proteindatabank")
    except (IndexError, ValueError):
        pass
    blocks, block = [], []
    for line in path.read_text().splitlines(keepends=True):
        block.append(line)
        if line.rstrip() == "END":
            blocks.append("".join(block))
            block = []
    blocks = [b for b in blocks if "\nATOM" in b or "\nHETATM" in b or b.startswith(("ATOM", "HETATM"))]
    structures = [gemmi.read_pdb_string(b) for b in blocks] if len(blocks) > 1 else [gemmi.read_structure(str(path))]
    images = []
    for structure in structures:
        cell = structure.cell
        for model in structure:
            atoms = sorted((a for chain in model for residue in chain for a in residue), key=lambda a: a.serial)
            images.append(Atoms(numbers=[a.element.atomic_number for a in atoms],
                                positions=[a.pos.tolist() for a in atoms],
                                cell=[cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma]
                                if cell.is_crystal() and cell.a > 1.0 else None))
    return images


def compare_pdb(path, record, problems):
    images = pdb_images(path)
    compare_frames(record, images, problems)
    # Each frame's own cell where the file's frames have one, and the structure's cell that of the last frame.
    cells = [image.cell.array for image in images if image.cell.rank == 3]
    if cells and len(cells) == len(record["lattices"]):
        worst = max(np.abs(ours - theirs).max() for ours, theirs in zip(record["lattices"], cells))
        if worst > 1e-5:
            problems.append(f"a frame's cell is {worst:.2e} A off the file's")
    constants = record["constants"]
    if cells:
        theirs = list(images[-1].cell.cellpar())
        ours = [constants.get(k, math.nan) for k in ("a", "b", "c", "alpha", "beta", "gamma")]
        if not np.allclose(ours, theirs, rtol=0, atol=1e-5):
            problems.append(f"cell {ours} against the last frame's {theirs}")
    elif constants:
        problems.append("a cell where the file gives none")


def main(outputs, dumps, grids_only=False):
    failed = 0
    for dump in sorted(dumps.rglob("*.txt")):
        path = outputs / dump.relative_to(dumps).with_suffix("")
        kind = path.suffix.lower()
        elk = path.name in ("elk.in", "INFO.OUT")
        if (kind not in (".cube", ".xyz", ".pdb", ".mol", ".sdf") and not vasp_kind(path) and not elk) \
                or not path.is_file():
            continue
        if grids_only and "\ngrid " not in dump.read_text():
            continue
        outcome, _, records = parse_dump(dump)
        if outcome != "clean":  # the real-files check holds it to the outcome that fuzz/real_files.txt lists
            print(f"{outcome} {path.relative_to(outputs)}")
            continue
        problems = []
        if len(records) != 1:
            problems.append(f"{len(records)} records")
        elif kind == ".cube":
            compare_cube(path, records[0], problems, grids_only)
        elif vasp_kind(path):
            compare_vasp_grid(path, records[0], problems)
        elif elk:
            if not records[0]["grids"]:
                continue
            compare_elk_grids(path, records[0], problems)
        elif kind == ".xyz":
            notes = []
            compare_frames(records[0], xyz_images(path, notes), problems)
            problems += notes if problems else []
        elif kind == ".pdb":
            compare_pdb(path, records[0], problems)
        else:  # an MDL molfile or an SD file of one molecule
            compare_frames(records[0], [read(path, format="sdf")], problems)
        frames = len(frames_of(records[0])) if records else 0
        print(f"{'ok' if not problems else 'DIFFERS'} {path.relative_to(outputs)} ({frames} frames)"
              + "".join(f"; {p}" for p in problems))
        failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    grids = sys.argv[1:2] == ["--grids"]
    sys.exit(main(pathlib.Path(sys.argv[1 + grids]), pathlib.Path(sys.argv[2 + grids]), grids))
