"""What `real_files_check --dump` wrote of a file, as plain Python values, and the comparisons that the judges share.

A dump's first line is the outcome and the format ("clean | Gaussian 16"); then each record as the native archive holds
it, a field a line, its children indented by two spaces (see fuzz/real_files_check.cpp). Lengths are in angstrom, the
cell's rows its vectors; energies, charges and frequencies are as the reader keeps them (docs/file-formats.md).
"""
import numpy as np


def new_record():
    return {"atoms": [], "constants": {}, "vectors": None, "grids": [], "lattices": [], "steps": [], "names": {},
            "modes": [], "orbitals": []}


def parse_dump(path):
    """The outcome ("clean", "said", ...), the format's name, and the records: of each its atoms (element, flat
    positions with None for a step that the atom is not part of, charges a step, whether it is a copy drawn at the
    cell's edge), the cell's vectors and constants, each step's lattice and energies, the names of the values
    (energy1Name, charge1Name, ...), the vibrations' frequencies and each set of orbitals (homo, first number, energies)."""
    with open(path) as text:
        lines = text.read().splitlines()
    head = lines[0].split(" | ") if lines else [""]
    outcome, name = head[0], head[1] if len(head) > 1 else ""
    records, stack = [], []
    for line in lines[1:]:
        if line.startswith("grid "):
            records[-1]["grids"].append(line)
            continue
        depth = (len(line) - len(line.lstrip(" "))) // 2
        words = line.split()
        if not words or (depth == 0 and words[0] != "record"):
            continue  # a line of a text that runs over several, such as the info text
        del stack[depth:]
        stack.append(words[0])
        path_ = tuple(stack)
        if path_ == ("record",):
            records.append(new_record())
            continue
        record, values = records[-1], words[1:]
        if path_ == ("record", "atom"):
            record["atoms"].append({"element": 0, "positions": [], "image": False, "charges": {}, "occupancy": 1.0})
        elif path_ == ("record", "atom", "element"):
            record["atoms"][-1]["element"] = int(values[0])
        elif path_ == ("record", "atom", "isLatticeImage"):
            record["atoms"][-1]["image"] = values[0] == "1"  # a copy drawn at the cell's edge, not in the file
        elif path_ == ("record", "atom", "occupancy"):
            record["atoms"][-1]["occupancy"] = float(values[0])
        elif path_ == ("record", "atom", "positions"):
            record["atoms"][-1]["positions"] = [None if w == "none" else float(w) for w in values]
        elif len(path_) == 3 and path_[:2] == ("record", "atom") and path_[2] in ("charge1", "charge2"):
            record["atoms"][-1]["charges"][path_[2]] = [float(w) for w in values]
        elif path_ == ("record", "step"):
            record["steps"].append({})
        elif path_ == ("record", "step", "lattice"):
            record["lattices"].append(np.array([float(w) for w in values[:9]]).reshape(3, 3))
            record["steps"][-1]["lattice"] = record["lattices"][-1]
        elif len(path_) == 3 and path_[:2] == ("record", "step") and path_[2] in ("energy1", "energy2"):
            record["steps"][-1][path_[2]] = float(values[0])
        elif len(path_) == 3 and path_[:2] == ("record", "values") and path_[2].endswith(("Name", "Unit")):
            record["names"][path_[2]] = " ".join(values)
        elif path_ == ("record", "cell", "vectors"):
            record["vectors"] = np.array([float(w) for w in values[:9]]).reshape(3, 3)
        elif len(path_) == 4 and path_[:3] == ("record", "cell", "constants"):
            record["constants"][path_[3]] = float(values[0])
        elif path_ == ("record", "vibrations", "mode", "frequency"):
            record["modes"].append(float(values[0]))
        elif path_ == ("record", "orbitals"):
            record["orbitals"].append({"homo": None, "first": 1, "energies": []})
        elif path_ == ("record", "orbitals", "homo"):
            record["orbitals"][-1]["homo"] = int(values[0])
        elif path_ == ("record", "orbitals", "firstNumber"):
            record["orbitals"][-1]["first"] = int(values[0])
        elif path_ == ("record", "orbitals", "orbital", "energy"):
            record["orbitals"][-1]["energies"].append(float(values[0]))
    return outcome, name, records


def file_atoms(record):
    """The atoms that the file holds: not the copies drawn at the cell's edges."""
    return [a for a in record["atoms"] if not a["image"]]


def frames_of(record):
    """Of each frame, the atomic numbers and positions (an array of rows) of the atoms that are part of it."""
    atoms = file_atoms(record)
    steps = []
    for a in atoms:  # a step an atom is not part of is one "none", not three numbers
        k, places = 0, []
        words = a["positions"]
        while k < len(words):
            if words[k] is None:
                places.append(None)
                k += 1
            else:
                places.append(words[k:k + 3])
                k += 3
        steps.append(places)
    frames = []
    for f in range(max((len(p) for p in steps), default=0)):
        present = [(a["element"], p[f]) for a, p in zip(atoms, steps) if f < len(p) and p[f] is not None]
        frames.append(([e for e, _ in present], np.array([x for _, x in present], dtype=float).reshape(-1, 3)))
    return frames


def lengths_angles(cell):
    """a, b, c and alpha, beta, gamma (degrees) of a cell given by its rows."""
    lengths = np.linalg.norm(cell, axis=1)
    angles = [np.degrees(np.arccos(np.dot(cell[i], cell[j]) / lengths[i] / lengths[j]))
              for i, j in [(1, 2), (0, 2), (0, 1)]]
    return np.concatenate([lengths, angles])


def match_sites(name, wanted, found, cell, tolerance):
    """Each wanted (element, fractional position) has one found atom of that element at that place, modulo the cell;
    no found atom is left over."""
    problems = []
    left = list(found)
    for element, fraction in wanted:
        best = None
        for k, (other, place) in enumerate(left):
            if other != element:
                continue
            delta = fraction - place
            delta -= np.round(delta)
            if np.linalg.norm(delta @ cell) <= tolerance:
                best = k
                break
        if best is None:
            problems.append(f"{name}: no element {element} at fractional {np.round(fraction, 6)}")
        else:
            left.pop(best)
    problems += [f"{name}: atom of element {e} at fractional {np.round(p, 6)} is not in the source" for e, p in left]
    return problems
