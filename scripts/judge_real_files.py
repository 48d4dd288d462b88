#!/usr/bin/python3
"""Holds what wxOsprey read of the real files at hand to what cclib, ASE, pymatgen and gemmi read of them.

    build/fuzz/real_files_check --list fuzz/real_files.txt --dump build/real-dump samples=../shared/samples ...
    scripts/judge_real_files.py build/real-dump samples=../shared/samples pymatgen=... real=... more=...

For every file that opened clean or said, of a kind that a peer reads, the peer's reading is compared with the dump:
the atoms (count and elements) and their positions, of every step where both read the same steps, else of the first
and the last; the cell (lengths and angles; the sites as fractions of it, in any order); each step's total energy
where the peer gives it, in the reader's unit (hartree for the molecular codes, eV for VASP, Ry for pw.x); the
vibrations' frequencies; Mulliken charges; the orbitals' energies and the highest occupied one. A difference that is
the reader's documented choice (docs/file-formats.md), or the peer's fault, is a named exception of its kind below,
counted apart. A file that the peer cannot read is counted and named, never passed in silence. Prints one line for
each file that differs, is excepted or that a peer could not judge, then the counts of each kind; ends with status 1
where any differs.
Run it with the Debian Python that has python3-ase, python3-cclib, python3-pymatgen and python3-gemmi.
"""
import io
import multiprocessing
import pathlib
import sys
import warnings
from contextlib import redirect_stderr, redirect_stdout

import numpy as np

from osprey_dump import file_atoms, frames_of, lengths_angles, match_sites, parse_dump

POSITION = 1e-4  # angstrom: the files print five to eight decimals, and the readers convert bohr with their own value
CELL = 1e-4  # angstrom and degrees
ENERGY = 1e-6  # relative, as peers convert units with other constants than the file's own
FREQUENCY = 0.01  # cm-1, the two decimals that the codes print
CHARGE = 1e-4
REPRINTED = 1e-7  # angstrom: a geometry printed again, to eight decimals of bohr
HARTREE_EV = 27.211386245988  # CODATA 2018, which ASE and cclib take
RYDBERG_EV = HARTREE_EV / 2


class Reading:
    """What one reader gives of a file: the steps (atomic numbers, positions in angstrom), the cell (rows), each
    step's energy in the dump's unit, frequencies, Mulliken charges of the last step, and each set of orbitals as
    (the highest occupied, counted from 1; the energies in hartree)."""

    def __init__(self, frames, cell=None, energies=None, frequencies=None, charges=None, orbitals=None):
        self.frames, self.cell, self.energies = frames, cell, energies
        self.frequencies, self.charges, self.orbitals = frequencies, charges, orbitals


def ours(record):
    frames = [(list(n), p) for n, p in frames_of(record)]
    steps = record["steps"]
    energies = [s.get("energy1") for s in steps] if steps and any("energy1" in s for s in steps) else None
    charges = None
    if "mulliken" in record["names"].get("charge1Name", "").lower():
        atoms = [a for a in file_atoms(record) if "charge1" in a["charges"]]
        charges = [a["charges"]["charge1"][-1] for a in atoms] if atoms else None
    orbitals = [(o["homo"] - o["first"] + 1 if o["homo"] is not None else None, np.array(o["energies"]))
                for o in record["orbitals"]]
    return Reading(frames, record["vectors"], energies, record["modes"], charges, orbitals or None)


# --- The peers. Each takes the file's path and returns a Reading, or raises where it cannot read the file. ---

def from_ase(images, unit=1.0):
    frames = [(list(a.numbers), a.positions) for a in images]
    last = images[-1]
    cell = last.cell.array if last.pbc.any() and last.cell.rank == 3 else None
    energies = []
    for a in images:
        try:
            energies.append(a.get_potential_energy(force_consistent=True) / unit)
        except Exception:  # no calculator, or one without an energy
            energies.append(None)
    return Reading(frames, cell, energies if any(e is not None for e in energies) else None)


FORTRAN_EXPONENT = r"(?<![\w.])([-+]?(?:\d+\.?\d*|\.\d+))[dD]([-+]?\d+)(?![\w.])"


def fortran_exponents(text):
    """Each number such as 1.0d-8, which the codes read and ASE does not, with its exponent written with an "e"."""
    import re
    return re.sub(FORTRAN_EXPONENT, r"\1e\2", text)


def abinit_numbers(text):
    """Fortran exponents, and ABINIT's repeats (acell 3*10.18) and fractions (1/3) written out, which ASE does not
    read."""
    import re
    fraction = r"(?<![\w./])([-+]?)(\d+)/(\d+)(?![\w./])"
    text = re.sub(fraction, lambda m: repr(float(m[1] + "1") * int(m[2]) / int(m[3])), text)
    repeat = r"(?<![\w.*])(\d+)\*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)(?![\w.*])"
    return re.sub(repeat, lambda m: " ".join([m[2]] * int(m[1])), fortran_exponents(text))


def pw_output(text):
    """The moments of the sites as pw.x 6.8 and later prints them ("atom 1 (R=0.292) charge= 7.98 magn= -0.00"),
    which ASE does not read, in the form of the versions before ("atom: 1 charge: 7.98 magn: -0.00 constr: 0"); and the
    bands' headings ("End of self-consistent calculation") renamed, as ASE miscounts the bands of some runs by their
    k-points (a failed run's, a noncollinear one's) and the judge compares no bands of pw.x."""
    import re
    text = re.sub(r"End of (self-consistent|band structure) calculation", r"End of \1 run", text)
    return re.sub(r"atom\s+(\d+) \(R=[\d.]+\)\s+charge=\s*(\S+)\s+magn=\s*(\S+)",
                  r"atom:    \1    charge:   \2    magn:    \3    constr:    0.0000", text)


def gaussian_input(text):
    """The variables of a Z-matrix after the blank line that ends it, as Gaussian takes them, under a "Variables:" line
    within it, where ASE looks for them; and a charge and multiplicity parted by a comma ("0,1"), which ASE does not
    read, by a space."""
    import re
    text = re.sub(r"(?m)^([ \t]*[-+]?\d+)[ \t]*,[ \t]*(\d+[ \t]*)$", r"\1 \2", text, count=1)
    assignment = r"[ \t]*[A-Za-z]\w*[ \t]*(?:=[ \t]*|[ \t]+)[-+]?(?:\d+\.?\d*|\.\d+)(?:[eEdD][-+]?\d+)?[ \t]*\n"
    return re.sub(rf"\n[ \t]*\n(?=(?:{assignment})+)", "\nVariables:\n", text, count=1)


def molfile_columns(text):
    """A molfile's first molecule as ASE reads one, by words: its counts and atom rows by their columns (a z of ten
    columns touches y, one of eleven runs into the blank before the symbol), each element's symbol with a capital and small letters ("c", "BR"), and
    deuterium and tritium (D, T) as hydrogen."""
    lines = text.splitlines()
    count = int(lines[3][0:3])
    rows = []
    for line in lines[4:4 + count]:
        end = 30 if len(line) <= 30 or line[30] == " " else (line.find(" ", 30) % (len(line) + 1))
        symbol = line[end:].split()[0].capitalize()
        rows.append(f"{line[0:10]} {line[10:20]} {line[20:end]} {'H' if symbol in ('D', 'T') else symbol}")
    return "\n".join(lines[:3] + [f"{count} 0"] + rows) + "\n"


def is_v3000(path):
    """A molfile whose first counts line names the V3000 layout."""
    lines = path.read_text(errors="replace").splitlines()
    return len(lines) > 3 and "V3000" in lines[3]


def ase_v2000(path):
    """ASE's reading of a V2000 molfile; ASE reads no V3000 connection table (it gives no atoms)."""
    if is_v3000(path):
        raise ValueError("the V3000 layout, which ASE does not read (Open Babel judges it)")
    return ase_reader("sdf", mend=molfile_columns, mend_on=("KeyError", "ValueError"))(path)


def obabel_v3000(path):
    """Open Babel's reading of the first molecule of a V3000 molfile, as the XYZ file it writes of it."""
    import subprocess
    import tempfile
    from ase.io import read
    if not is_v3000(path):
        raise ValueError("a V2000 molfile, which ASE judges")
    written = subprocess.run(["obabel", "-imdl", str(path), "-l", "1", "-oxyz"], capture_output=True, text=True,
                             timeout=60).stdout
    with tempfile.TemporaryDirectory() as folder:
        copy = pathlib.Path(folder) / "first.xyz"
        copy.write_text(written)
        return from_ase([read(str(copy), format="xyz")])


def outcar_without_bands(text):
    """An OUTCAR without the headings of its bands (" spin component 1"), whose k-points ASE miscounts in some runs
    (VASP 6, noncollinear ones); the judge compares no bands of an OUTCAR."""
    import re
    return re.sub(r"(?m)^ spin component (\d)[ \t]*$", r" spin part \1", text)


def ase_reader(form, unit=1.0, index=":", mend=None, mend_on=("could not convert string to float",)):
    """ASE's reader of the format. A file that ASE cannot read, for a fault whose text holds `mend_on`, is read again
    as `mend` writes its text, in the form that ASE reads, where it is given."""
    from ase.io import read

    def reading(path):
        try:
            return from_ase(read(str(path), index=index, format=form), unit)
        except Exception as problem:
            import tempfile
            if mend is None or not any(text in f"{type(problem).__name__}: {problem}" for text in mend_on):
                raise
            text = mend(path.read_text(errors="replace"))
            with tempfile.TemporaryDirectory() as folder:
                copy = pathlib.Path(folder) / path.name
                copy.write_text(text)
                return from_ase(read(str(copy), index=index, format=form), unit)
    return reading


def ase_abinit_out(path):
    """ASE's reading of an ABINIT output, whose cell is rprim without acell's lengths (Si.out: acell 3*10.18 bohr,
    rprim of 0.5, ASE's a is 0.707 A): each row scaled by its length of the last "acell" that the output echoes."""
    import re
    reading = ase_reader("abinit-out", HARTREE_EV)(path)
    number = r"([-+]?\d*\.?\d+(?:[eEdD][-+]?\d+)?)"
    found = re.findall(rf"(?m)^\s*acell\s+{number}\s+{number}\s+{number}\s*(Bohr|Angstr\w*)?\s*$",
                       path.read_text(errors="replace"))
    if reading.cell is not None and found:
        *lengths, unit = found[-1]
        scale = np.array([float(x.replace("d", "e").replace("D", "e")) for x in lengths])
        from ase.units import Bohr
        scale *= 1.0 if unit.startswith("Angstr") else Bohr
        reading.cell = reading.cell * scale[:, None]
    return reading


def moves_atoms(path):
    """An ABINIT output of a run that moves its atoms (ionmov other than 0)."""
    import re
    return bool(re.search(r"(?m)^\s*ionmov\d*\s+[1-9]", path.read_text(errors="replace")))


def reshapes_cell(path):
    """An ABINIT output of a run that relaxes the shape of its cell (optcell 2 and up), whose rprim ASE takes from the
    echo of the input, before the first step: the last acell (ase_abinit_out) then scales the first rprim, where the
    reader gives the last step's cell. A run of optcell 1 keeps its rprim and is judged."""
    import re
    return bool(re.search(r"(?m)^\s*optcell\d*\s+([2-9]|1\d)", path.read_text(errors="replace")))


def cclib_reading(path):
    import cclib
    from cclib.parser.utils import convertor
    data = cclib.io.ccread(str(path))
    if data is None or not hasattr(data, "atomcoords"):
        raise ValueError("cclib reads no geometry")
    frames = [(list(data.atomnos), c) for c in data.atomcoords]
    energies = [convertor(e, "eV", "hartree") for e in data.scfenergies] if hasattr(data, "scfenergies") else None
    charges = list(data.atomcharges["mulliken"]) if "mulliken" in getattr(data, "atomcharges", {}) else None
    orbitals = None
    if hasattr(data, "moenergies") and hasattr(data, "homos"):
        orbitals = [(int(h) + 1, convertor(np.asarray(e), "eV", "hartree")) for e, h in zip(data.moenergies, data.homos)]
    frequencies = list(data.vibfreqs) if hasattr(data, "vibfreqs") else []
    return Reading(frames, None, energies, frequencies, charges, orbitals)


def pymatgen_vasprun(path):
    from pymatgen.io.vasp import Vasprun
    run = Vasprun(str(path), parse_dos=False, parse_eigen=False, parse_projected_eigen=False, parse_potcar_file=False,
                  exception_on_bad_xml=False)
    frames = [(list(s.atomic_numbers), s.cart_coords) for s in run.structures]
    energies = [step.get("e_fr_energy") for step in run.ionic_steps]
    return Reading(frames, run.structures[-1].lattice.matrix, energies)


def pymatgen_poscar(path):
    """pymatgen's reading of the text alone: Poscar.from_file would take the symbols of a POTCAR in the same folder."""
    from pymatgen.io.vasp import Poscar
    parse = getattr(Poscar, "from_str", None) or Poscar.from_string
    structure = parse(path.read_text(errors="replace")).structure
    return Reading([(list(structure.atomic_numbers), structure.cart_coords)], structure.lattice.matrix)


def pymatgen_cif(path):
    from pymatgen.io.cif import CifParser
    structure = CifParser(str(path)).get_structures(primitive=False)[0]
    if not structure.is_ordered:
        raise ValueError("pymatgen gives a disordered structure")
    return Reading([(list(structure.atomic_numbers), structure.cart_coords)], structure.lattice.matrix)


def gemmi_reading(path):
    """The models, each in the order of the atoms' serial numbers (gemmi groups them by residue); the cell of CRYST1
    (gemmi's matrix is that of SCALE where the file has it)."""
    import gemmi
    from ase.geometry import cellpar_to_cell
    structure = gemmi.read_structure(str(path))
    frames = []
    for model in structure:
        atoms = sorted((a for chain in model for residue in chain for a in residue), key=lambda a: a.serial)
        frames.append(([a.element.atomic_number for a in atoms], np.array([a.pos.tolist() for a in atoms])))
    cell = structure.cell
    matrix = cellpar_to_cell([cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma]) \
        if cell.is_crystal() and cell.a > 1.0 else None
    return Reading(frames, matrix)


def ase_dl_poly(form):
    """DL_POLY's positions count from the cell's centre, which the reader moves to its corner (docs/file-formats.md):
    ASE's, as the file gives them, moved by half the cell's diagonal."""
    def read(path):
        reading = ase_reader(form)(path)
        for numbers, positions in reading.frames:
            positions += reading.cell.sum(axis=0) / 2 if reading.cell is not None else 0.0
        return reading
    return read


def ase_cube(path):
    """A cube's atoms, and its grid's box as the cell, which ASE gives without periodicity."""
    from ase.io import read
    image = read(str(path), format="cube")
    return Reading([(list(image.numbers), image.positions)], image.cell.array)


def alat_is_not_celldm(path):
    """A pw.x run after a variable-cell one prints its axes in units of the first run's alat ("lattice parameter
    (alat)", which the printed volume agrees with) and celldm(1) of the new cell; ASE takes celldm(1)."""
    import re
    text = path.read_text(errors="replace")
    alat = re.search(r"lattice parameter \(alat\)\s*=\s*([\d.]+)", text)
    celldm = re.search(r"celldm\(1\)=\s*([\d.]+)", text)
    return bool(alat and celldm and abs(float(alat[1]) - float(celldm[1])) > 1e-3)


def has_jobs_of_other_atoms(path):
    """A Gaussian output of several jobs whose atom counts ("NAtoms=") differ."""
    import re
    return len(set(re.findall(r"^ NAtoms=\s*(\d+)", path.read_text(errors="replace"), re.M))) > 1


def redetermines_point_group(path):
    """A Gaussian output of a step that prints its standard orientation twice, the second after "Redetermining point
    group"."""
    return "Redetermining point group" in path.read_text(errors="replace")


def has_tv_rows(path):
    """A Gaussian output whose input echo gives translation vectors ("TV" or "Tv" rows)."""
    import re
    return bool(re.search(r"^ T[Vv]\s+-?[\d.]+\s+-?[\d.]+\s+-?[\d.]+", path.read_text(errors="replace"), re.M))


def is_adf_frequency_run(path):
    return "R U N   T Y P E : FREQUENCIES" in path.read_text(errors="replace")


def has_close_sites_of_one_element(path):
    """A CIF whose sites, as ASE expands them, come within half an angstrom of each other (modulo the cell), each such
    pair of one element."""
    from ase.io import read
    from ase.neighborlist import neighbor_list
    try:  # the first block, as the peers read it; one that ASE cannot expand excuses nothing
        atoms = read(str(path), format="cif", index=0)
    except Exception:
        return False
    first, second = neighbor_list("ij", atoms, 0.5)
    return len(first) > 0 and bool((atoms.numbers[first] == atoms.numbers[second]).all())


def has_shared_sites(path):
    """A CIF that gives a site an occupancy below 1, as where species share a site."""
    import gemmi
    for block in gemmi.cif.read(str(path)):
        for value in block.find_values("_atom_site_occupancy"):
            try:
                if float(gemmi.cif.as_number(value)) < 0.9999:
                    return True
            except (TypeError, ValueError):
                continue
    return False


def pymatgen_keeps_doubles(path):
    """pymatgen's reading of a CIF holds two atoms within half an angstrom of each other: images of one site that the
    file's four-decimal fractions (0.3333) put a few thousandths apart, or the hexagonal operations of an R group
    applied to rhombohedral axes; ASE's reading none."""
    from pymatgen.io.cif import CifParser
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        structure = CifParser(str(path)).get_structures(primitive=False)[0]
    between = structure.distance_matrix
    np.fill_diagonal(between, np.inf)
    if len(structure) < 2 or between.min() >= 0.5:
        return False
    from ase.io import read
    from ase.neighborlist import neighbor_list
    return len(neighbor_list("i", read(str(path), format="cif"), 0.5)) == 0  # where ASE, as the reader, keeps none


def has_alternate_locations(path):
    """A PDB file with an atom row whose column 17 (the alternate location) is given, or an mmCIF file whose
    _atom_site.label_alt_id is."""
    text = path.read_text(errors="replace")
    if "_atom_site.label_alt_id" in text:
        import gemmi
        block = gemmi.cif.read(str(path)).sole_block()
        return any(v not in (".", "?") for v in block.find_values("_atom_site.label_alt_id"))
    return any(line.startswith(("ATOM", "HETATM")) and line[16:17].strip() for line in text.splitlines())


def has_atoms_at_one_place(path, form):
    """A pw.x file whose atoms, as ASE reads them, stand within half an angstrom of each other."""
    from ase.io import read
    atoms = read(str(path), format=form)
    positions = atoms.get_positions()
    return len(atoms) > 1 and (distances(positions) + np.eye(len(atoms)) * 1e9).min() < 0.5


def has_z_matrix(path):
    """A Gaussian input whose atoms are given by a Z-matrix: a row such as "C,1,B1" or "H 1 1.09 2 109.5"."""
    import re
    return bool(re.search(r"^\s*[A-Za-z]{1,2}\d*\s*[ ,]\s*\d+\s*[ ,]", path.read_text(errors="replace"), re.M))


def has_negative_scale(path):
    """A POSCAR whose scale (its second line) is negative: the cell's volume."""
    lines = path.read_text(errors="replace").splitlines()
    return len(lines) > 1 and lines[1].split()[:1] != [] and lines[1].split()[0].startswith("-")


def names_xenon_x(path):
    """A vasprun.xml whose atominfo names a type "X", as VASP writes Xe's."""
    return "<c>X </c>" in path.read_text(errors="replace")


def has_blocks_closed_by_end(path):
    """A PDB file without MODEL records whose atoms go on after an END."""
    lines = path.read_text(errors="replace").splitlines()
    if any(line.startswith("MODEL") for line in lines):
        return False
    ends = [k for k, line in enumerate(lines) if line.rstrip() == "END"]
    return bool(ends) and any(line.startswith(("ATOM", "HETATM")) for line in lines[ends[0]:])


def has_cell_without_group(path):
    """A PDB file whose CRYST1 ends before the space group's columns (56-66)."""
    return any(line.startswith("CRYST1") and len(line.rstrip()) < 56
               for line in path.read_text(errors="replace").splitlines())


def has_falling_serials(path):
    """A PDB file whose atoms' serial numbers (columns 7-11) do not rise."""
    serials = [int(line[6:11]) for line in path.read_text(errors="replace").splitlines()
               if line.startswith(("ATOM", "HETATM")) and line[6:11].strip().isdigit()]
    return any(b <= a for a, b in zip(serials, serials[1:]))


def lacks_element_columns(path):
    """A PDB file with an atom row whose columns 77-78 (the element) are blank."""
    return any(line.startswith(("ATOM", "HETATM")) and not line[76:78].strip()
               for line in path.read_text(errors="replace").splitlines())


# --- The kinds: the loader's name of a format, the peers that read it, and the named exceptions of its kind. ---

class Kind:
    def __init__(self, name, peers, last_step_only=None, exceptions=None, repeats_last=False, set_aside=(),
                 tolerance=POSITION):
        self.name, self.peers = name, peers  # peers: (name, reader) pairs
        self.last_step_only = last_step_only  # why the reader keeps the last step alone, where it does
        self.repeats_last = repeats_last  # an optimisation prints its final geometry again, which the reader keeps
        self.set_aside = set_aside  # (peer, why, test of the file): a layout that the reader and the peer read apart
        self.tolerance = tolerance  # of a position, angstrom
        # (peer, check): why a difference in it is no fault of the reader, or a list of such, the first that holds
        self.exceptions = exceptions or {}


def kind_of(form, path):
    """The kind of a file, by the loader's name of its format and, where one name covers several layouts, its lines."""
    if form.startswith("Gaussian") and form != "Gaussian Input" or form in ("GAMESS US", "GAMESS UK", "ADF", "TurboMol"):
        return MOLECULAR
    if form == "PWSCF":
        with open(path, errors="replace") as text:
            output = "Program PWSCF" in text.read(200000)
        return PW_OUTPUT if output else PW_INPUT
    if form == "CIF":
        with open(path, errors="replace") as text:
            return MMCIF if "_atom_site.Cartn_x" in text.read() else CIF
    if form == "DL_POLY":
        return DLPOLY_HISTORY if "HISTORY" in path.name.upper() else DLPOLY_CONFIG
    return KINDS.get(form)


MOLECULAR = Kind("molecular output", [("cclib", cclib_reading)], repeats_last=True, exceptions={
    ("cclib", "final geometry"): "an optimisation prints its final geometry again (after \"Optimization completed.\", "
                                 "\"EQUILIBRIUM GEOMETRY LOCATED\"), which the reader keeps as a step, cclib not",
    ("cclib", "trivial modes"): "the file prints the modes of translation and rotation, which the reader keeps, of "
                                "about zero, and cclib drops",
    ("cclib", "orbital count"): "the reader takes the orbitals whose coefficients the file prints (docs/file-formats.md), "
                                "cclib every eigenvalue",
    ("cclib", "orbital sets"): "each table of orbitals that the log prints is a set (an optimisation's first and "
                               "last), cclib keeps the last",
    ("cclib", "frame"): ("a step whose point group the run determined anew prints its standard orientation twice: "
                         "the reader takes the second, the frame of its forces and modes, cclib at times the first",
                         redetermines_point_group),
    ("cclib", "repeated geometry"): "each module of a Turbomole job prints the geometry it was given, which cclib "
                                    "takes for a step of its own"},
    set_aside=[("cclib", "jobs of several molecules: the reader keeps the first job's molecule and leaves out the "
                         "others, saying so (docs/file-formats.md); cclib mixes them", has_jobs_of_other_atoms),
               ("cclib", "a periodic Gaussian run: cclib takes its translation vectors (Tv) for atoms", has_tv_rows),
               ("cclib", "an ADF frequency run: the reader shows its equilibrium geometry, not the displaced ones "
                         "(docs/file-formats.md)", is_adf_frequency_run)])
def at_one_place(form):
    return ("the file stands atoms within half an angstrom of each other, which the crystal's filling takes for one",
            lambda path: has_atoms_at_one_place(path, form))


PW_OUTPUT = Kind("pw.x output", [("ASE", ase_reader("espresso-out", RYDBERG_EV, mend=pw_output,
                                          mend_on=("could not convert string to float", "AssertionError: ((")))],
                 last_step_only="the reader keeps one step, the geometry of the last total energy", exceptions={
                     ("ASE", "cell"): ("ASE scales the axes by celldm(1), not by the alat they are printed in",
                                       alat_is_not_celldm),
                     ("ASE", "atoms"): at_one_place("espresso-out")})
PW_INPUT = Kind("pw.x input", [("ASE", ase_reader("espresso-in", mend=fortran_exponents))], exceptions={
    ("ASE", "atoms"): at_one_place("espresso-in")})
# A CIF gives fractions, often to four decimals (0.3333), which the reader and the peers may each take for 1/3, or
# keep the image of a site on a special position from another operation: half a unit of the fourth decimal on each of
# three axes of 40 angstrom.
MERGED = ("the crystal's filling shows sites of one element within half an angstrom of each other as one atom, as "
          "AFLOW's \"corner\" files repeat those at 0 at 0.99", has_close_sites_of_one_element)
CIF = Kind("CIF", [("ASE", ase_reader("cif", index="0:1")), ("pymatgen", pymatgen_cif)], tolerance=5e-3, exceptions={
    ("ASE", "atoms"): [MERGED, ("a site that species share, each with an occupancy below 1, is an atom of each "
                                "species with its occupancy; ASE keeps one atom of the site", has_shared_sites)],
    ("pymatgen", "atoms"): [MERGED, ("pymatgen keeps atoms within half an angstrom of each other: the images of a "
                                     "site that the file's four-decimal fractions put a few thousandths apart, or the "
                                     "hexagonal operations of an R group applied to rhombohedral axes",
                                     pymatgen_keeps_doubles)]})
ALTERNATES = ("of alternate locations the reader keeps the first (docs/file-formats.md), gemmi each",
              has_alternate_locations)
MMCIF = Kind("mmCIF", [("gemmi", gemmi_reading)], exceptions={("gemmi", "atoms"): ALTERNATES})
DLPOLY_CONFIG = Kind("DL_POLY CONFIG", [("ASE", ase_dl_poly("dlp4"))])
DLPOLY_HISTORY = Kind("DL_POLY HISTORY", [("ASE", ase_dl_poly("dlp-history"))])
KINDS = {
    "VASP": Kind("OUTCAR", [("ASE", ase_reader("vasp-out", mend=outcar_without_bands,
                                                 mend_on=("AssertionError",)))]),
    "VASP-XML-File": Kind("vasprun.xml", [("ASE", ase_reader("vasp-xml")), ("pymatgen", pymatgen_vasprun)],
                          exceptions={("ASE", "elements"): ("VASP names Xe's type \"X\" in atominfo, which ASE takes "
                                                            "for a dummy atom; the reader and pymatgen take the "
                                                            "element of its PAW", names_xenon_x)}),
    "VASP-POSCAR": Kind("POSCAR", [("ASE", ase_reader("vasp")), ("pymatgen", pymatgen_poscar)], exceptions={
        ("ASE", "cell"): ("a negative scale is the cell's volume, as VASP reads it; ASE multiplies the vectors by it",
                          has_negative_scale)}),
    "ABINIT IN": Kind("ABINIT input", [("ASE", ase_reader("abinit-in", mend=abinit_numbers))]),
    "ABINIT OUT": Kind("ABINIT output", [("ASE", ase_abinit_out)], exceptions={
        ("ASE", "steps"): ("ASE reads the last geometry of a run that moves the atoms, the reader each step",
                           moves_atoms),
        ("ASE", "cell"): ("ASE takes the rprim of the input's echo, the reader the last step's cell, whose shape a "
                          "run of optcell 2 or more changed", reshapes_cell)}),
    "XMol-XYZ": Kind("XYZ", [("ASE", ase_reader("extxyz"))], exceptions={
        ("ASE", "cell"): "the reader does not take the lattice of an extended XYZ comment line (docs/file-formats.md)",
        ("ASE", "order"): "a frame whose atoms are not those of the first holds them in the record's slots, not in "
                          "the file's order: the same atoms at the same places"}),
    "CUBE-Files": Kind("cube", [("ASE", ase_cube)]),
    "Gaussian Input": Kind("Gaussian input", [("ASE", ase_reader("gaussian-in", mend=gaussian_input,
                                                      mend_on=("Invalid value encountered in Z-matrix",
                                                               "invalid literal for int()")))], exceptions={
        ("ASE", "frame"): ("a Z-matrix fixes no frame: the reader lays its first bond along z, ASE along x; the "
                           "distances agree", has_z_matrix)}),
    "WIEN": Kind("WIEN2k struct", [("ASE", ase_reader("struct"))]),
    "MD-MOL": Kind("MDL molfile", [("ASE", ase_v2000), ("Open Babel", obabel_v3000)]),
    "PDB File": Kind("PDB", [("gemmi", gemmi_reading)], exceptions={
        ("gemmi", "elements"): ("the file gives no element in columns 77-78, which the reader and gemmi each guess "
                                "from the atom's name in their own way", lacks_element_columns),
        ("gemmi", "atoms"): ALTERNATES,
        ("gemmi", "steps"): ("frames each closed by END, without MODEL records, are the reader's steps; gemmi reads "
                             "up to the first END", has_blocks_closed_by_end),
        ("gemmi", "positions"): ("frames each closed by END, without MODEL records: gemmi's one frame is the first",
                                 has_blocks_closed_by_end),
        ("gemmi", "cell"): ("a CRYST1 that ends before its space group, which gemmi passes over",
                            has_cell_without_group),
        ("gemmi", "order"): ("the file's serial numbers do not rise: the judge puts gemmi's atoms, which it groups by "
                             "residue, in the order of their serials, the reader keeps the file's",
                             has_falling_serials)}),
}


# --- The comparison. ---

def distances(positions):
    return np.linalg.norm(positions[:, None, :] - positions[None, :, :], axis=2)


def unordered_offset(numbers, positions, their_numbers, their_positions):
    """The farthest that an atom is from the nearest of the peer's of its element, each of the peer's taken once: the
    same atoms in another order."""
    left = {k: [i for i, n in enumerate(their_numbers) if n == k] for k in set(their_numbers)}
    worst = 0.0
    for n, place in zip(numbers, positions):
        if not left.get(n):
            return np.inf
        offsets = [np.linalg.norm(place - their_positions[i]) for i in left[n]]
        best = int(np.argmin(offsets))
        worst = max(worst, offsets[best])
        left[n].pop(best)
    return worst


def same_geometry(one, other, tolerance=POSITION):
    """The same atoms at the same distances from each other: a molecule printed again, perhaps in another orientation."""
    return one[0] == other[0] and (len(one[1]) < 2 or len(one[1]) > 3000 or
                                   np.abs(distances(one[1]) - distances(other[1])).max() <= tolerance)


def compare_positions(mine, theirs, cell, label, tolerance=POSITION):
    """The differences of one step, each as (check, text): "atoms" (their count), "elements" (the same order, another
    element), "order" (the same atoms in another order), "frame" (a molecule turned or moved as a whole, its distances
    the same), "positions"."""
    (numbers, positions), (their_numbers, their_positions) = mine, theirs
    if len(numbers) != len(their_numbers):
        return [("atoms", f"{label}: {len(numbers)} atoms, the peer reads {len(their_numbers)}")]
    if sorted(numbers) != sorted(their_numbers):
        k = next(k for k, (a, b) in enumerate(zip(numbers, their_numbers)) if a != b)
        return [("elements", f"{label}: the elements differ, as atom {k + 1}'s, {numbers[k]}, the peer's "
                             f"{their_numbers[k]}")]
    if cell is None:
        worst = np.abs(positions - their_positions).max() if len(positions) else 0.0
        if numbers == their_numbers and worst <= tolerance:
            return []
        if numbers == their_numbers and len(positions) < 3000 and \
                np.abs(distances(positions) - distances(their_positions)).max() <= tolerance:
            return [("frame", f"{label}: the molecule stands in another frame, {worst:.2e} A off")]
        if len(positions) < 3000 and unordered_offset(numbers, positions, their_numbers, their_positions) <= tolerance:
            return [("order", f"{label}: the same atoms in another order")]
        return [("positions", f"{label}: a position is {worst:.2e} A off")]
    # As fractions of the cell, in either order: a reader may turn the cell, or order the atoms by their species.
    mine_f = np.linalg.solve(cell[0].T, np.asarray(positions).T).T
    theirs_f = np.linalg.solve(cell[1].T, np.asarray(their_positions).T).T
    delta = mine_f - theirs_f
    delta -= np.round(delta)
    if numbers == their_numbers and (len(delta) == 0 or np.linalg.norm(delta @ cell[0], axis=1).max() <= tolerance):
        return []
    if len(numbers) > 3000:
        return [("positions", f"{label}: the sites are not in the peer's order, too many to match")]
    found = match_sites(label, list(zip(their_numbers, theirs_f)), list(zip(numbers, mine_f)), cell[0], tolerance)
    return [("positions", f"{label}: {len(found)} sites differ, as {found[0]}")] if found else []


def close(a, b, relative):
    return abs(a - b) <= relative * max(abs(a), abs(b), 1.0)


def compare_orbitals(mine, theirs):
    """Each set's HOMO and energies; the reader takes the orbitals whose coefficients the file prints, which may be
    fewer than the eigenvalues that cclib takes: those are the first of the peer's."""
    problems = []
    if len(mine) > len(theirs):
        # Each table of orbitals that the log prints is a set, as an optimisation's first and last: cclib's are the last.
        problems.append(("orbital sets", f"{len(mine)} sets of orbitals, the peer {len(theirs)}"))
        mine = mine[len(mine) - len(theirs):]
    elif len(mine) < len(theirs):
        return [("orbital sets", f"{len(mine)} sets of orbitals, the peer {len(theirs)}")]
    for k, ((homo, energies), (their_homo, their_energies)) in enumerate(zip(mine, theirs)):
        if len(their_energies) == 0:
            continue  # cclib keeps a set without its energies where GAMESS counts the functions under the older heading
        if homo != their_homo:
            problems.append(("HOMO", f"set {k + 1}: HOMO {homo}, the peer {their_homo}"))
        if len(energies) < len(their_energies):
            problems.append(("orbital count", f"set {k + 1}: {len(energies)} orbitals, the peer {len(their_energies)}"))
        if len(energies) > len(their_energies) or \
                np.abs(energies - their_energies[:len(energies)]).max(initial=0) > 6e-5:  # four decimals printed
            problems.append(("orbital energies", f"set {k + 1}: {energies[:3]} against {their_energies[:3]}"))
    return problems


def compare(kind, mine, theirs):
    """The differences, each as (check, text)."""
    problems = []
    steps_mine, steps_theirs = mine.frames, theirs.frames
    if not steps_mine or not steps_theirs:
        return [("steps", f"{len(steps_mine)} steps, the peer reads {len(steps_theirs)}")]
    cells = None
    if (mine.cell is None) != (theirs.cell is None):
        problems.append(("cell", "a cell where the peer reads none" if theirs.cell is None else "no cell, the peer reads one"))
    elif mine.cell is not None:
        cells = (mine.cell, theirs.cell)
        worst = np.abs(lengths_angles(mine.cell) - lengths_angles(theirs.cell)).max()
        if worst > CELL:
            return problems + [("cell", f"cell {np.round(lengths_angles(mine.cell), 5)} against "
                                        f"{np.round(lengths_angles(theirs.cell), 5)}")]
    if kind.repeats_last and len(steps_theirs) > 1:
        # Each module of a Turbomole job prints the geometry that it was given: cclib takes each print for a step.
        # Printed again to the last of its eight decimals: the last step of a converged optimisation may move its atoms
        # by less than a millionth of an angstrom, and is a step of its own.
        kept = [k for k in range(len(steps_theirs))
                if k == 0 or not same_geometry(steps_theirs[k - 1], steps_theirs[k], REPRINTED)]
        if len(kept) < len(steps_theirs) and len(kept) == len(steps_mine):
            problems.append(("repeated geometry", f"{len(steps_theirs) - len(kept)} geometries printed again"))
            steps_theirs = [steps_theirs[k] for k in kept]
    if kind.repeats_last and len(steps_mine) == len(steps_theirs) + 1 and len(steps_mine) > 1 and \
            same_geometry(steps_mine[-1], steps_mine[-2]):
        problems.append(("final geometry", "the last geometry is printed twice, the peer keeps it once"))
        steps_mine = steps_mine[:-1]
    if kind.last_step_only:
        pairs = [(len(steps_mine) - 1, len(steps_theirs) - 1)]
    elif len(steps_mine) == len(steps_theirs):
        pairs = list(zip(range(len(steps_mine)), range(len(steps_theirs))))
    else:
        problems.append(("steps", f"{len(steps_mine)} steps, the peer reads {len(steps_theirs)}"))
        pairs = [(0, 0), (len(steps_mine) - 1, len(steps_theirs) - 1)]
    for m, t in pairs:
        # The cell of a step of a crystal is that step's own; only the last step's is compared above.
        step_cells = cells if cells is not None and (m == len(steps_mine) - 1) else None
        if cells is not None and step_cells is None:
            continue  # a step before the last of a crystal: its cell may be another
        found = compare_positions(steps_mine[m], steps_theirs[t], step_cells, f"step {m + 1}", kind.tolerance)
        problems += found
        if found:
            break
    if mine.energies and theirs.energies:
        # The steps' energies where both read as many, else the last: a peer's energies need not be one a step.
        mine_e, theirs_e = [e for e in mine.energies if e is not None], [e for e in theirs.energies if e is not None]
        both = list(zip(mine_e, theirs_e)) if len(mine_e) == len(theirs_e) else [(mine_e[-1], theirs_e[-1])] \
            if mine_e and theirs_e else []
        for k, (a, b) in enumerate(both):
            if not close(a, b, ENERGY):
                problems.append(("energy", f"energy {k + 1}: {a} against {b}"))
                break
    if mine.frequencies is not None and theirs.frequencies is not None:
        a, b = sorted(mine.frequencies or []), sorted(theirs.frequencies or [])
        if 0 < len(b) < len(a):
            # The file prints the modes of translation and rotation too, which the reader keeps and cclib drops.
            problems.append(("trivial modes", f"{len(a) - len(b)} modes more than the peer's {len(b)}"))
            a = sorted(sorted(a, key=abs)[len(a) - len(b):])
        if len(a) != len(b) or any(abs(x - y) > FREQUENCY for x, y in zip(a, b)):
            problems.append(("frequencies", f"{len(a)} frequencies, the peer {len(b)}"
                             + (f"; {a[:3]} against {b[:3]}" if a and b else "")))
    if mine.charges and theirs.charges:
        if len(mine.charges) != len(theirs.charges) or \
                np.abs(np.array(mine.charges) - np.array(theirs.charges)).max() > CHARGE:
            problems.append(("charges", f"Mulliken charges {mine.charges[:3]} against {theirs.charges[:3]}"))
    if mine.orbitals and theirs.orbitals:
        problems += compare_orbitals(mine.orbitals, theirs.orbitals)
    return problems


def excuse(exception, path):
    """The text of an exception that holds for the file: one given with a test of the file holds only where it passes."""
    if isinstance(exception, list):
        return next((why for why in (excuse(one, path) for one in exception) if why), None)
    if isinstance(exception, tuple):
        why, holds = exception
        return why if holds(path) else None
    return exception


def judge_file(job):
    """One line of the report and the outcome ("agrees", "excepted", "differs", "unjudged") of each peer."""
    dump, path = job
    outcome, form, records = parse_dump(dump)
    kind = kind_of(form, path)
    if kind is None or not outcome.startswith(("clean", "said")) or not records:
        return None
    results = []
    for peer, reader in kind.peers:
        try:
            with warnings.catch_warnings(), redirect_stdout(io.StringIO()), redirect_stderr(io.StringIO()):
                warnings.simplefilter("ignore")
                theirs = reader(path)
        except Exception as problem:  # the peer's own fault or refusal: counted, never passed in silence
            results.append((peer, "unjudged", f"{type(problem).__name__}: {str(problem)[:100]}"))
            continue
        aside = [why for name, why, holds in kind.set_aside if name == peer and holds(path)]
        if aside:
            results.append((peer, "excepted", aside[0]))
            continue
        problems = compare(kind, ours(records[0]), theirs)  # a CIF's first block, the peers' first
        why = {check: excuse(kind.exceptions.get((peer, check)), path) for check, _ in problems}
        faults = [f"{check}: {text}" for check, text in problems if not why[check]]
        excused = [f"{check}: {why[check]}" for check, _ in problems if why[check]]
        results.append((peer, "differs" if faults else "excepted" if excused else "agrees", "; ".join(faults + excused)))
    return kind.name, str(path), results


def dumps_of(dump_root, roots):
    for name, folder in roots.items():
        base = dump_root / name
        for dump in sorted(base.rglob("*.txt")):
            path = folder / dump.relative_to(base).with_suffix("")
            if path.is_file():
                yield dump, path


def main(arguments):
    dump_root = pathlib.Path(arguments[0])
    roots = {k: pathlib.Path(v) for k, v in (a.split("=", 1) for a in arguments[1:])}
    counts = {}
    failed = False
    with multiprocessing.Pool(2) as pool:
        for result in pool.imap_unordered(judge_file, dumps_of(dump_root, roots), chunksize=4):
            if result is None:
                continue
            kind, path, peers = result
            for peer, verdict, text in peers:
                tally = counts.setdefault((kind, peer), {"agrees": 0, "excepted": 0, "differs": 0, "unjudged": 0})
                tally[verdict] += 1
                if verdict != "agrees":
                    print(f"{verdict.upper()} {kind} by {peer}: {path}: {text}", flush=True)
                failed |= verdict == "differs"
    print(f"{'kind':<18} {'peer':<9} {'agrees':>7} {'excepted':>9} {'differs':>8} {'unjudged':>9}")
    for (kind, peer), tally in sorted(counts.items()):
        print(f"{kind:<18} {peer:<9} {tally['agrees']:>7} {tally['excepted']:>9} {tally['differs']:>8} "
              f"{tally['unjudged']:>9}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
