#!/usr/bin/python3
"""Writes data/space_group_{table,records,symbols}.inc from ASE (operations), spglib and gemmi (symbols)."""
import itertools
import re
from pathlib import Path

import gemmi
import numpy as np
import spglib
from ase.spacegroup import Spacegroup

DATA = Path(__file__).resolve().parent.parent / "data"

R_GROUPS = (146, 148, 155, 160, 161, 166, 167)
THREE_CELLS = (5, 7, 8, 9, 12, 13, 14, 15)
# From origin 1 to origin 2, in eighths.
ORIGIN_SHIFTS = {
    48: (2, 2, 2), 50: (2, 2, 0), 59: (2, 2, 0), 68: (0, 2, 2), 70: (-1, -1, -1), 85: (2, -2, 0), 86: (2, 2, 2),
    88: (0, -2, -1), 125: (2, 2, 0), 126: (2, 2, 2), 129: (-2, 2, 0), 130: (-2, 2, 0), 133: (-2, 2, -2),
    134: (-2, 2, -2), 137: (-2, 2, -2), 138: (-2, 2, -2), 141: (0, 2, -1), 142: (0, 2, -1), 201: (-2, -2, -2),
    203: (-1, -1, -1), 222: (-2, -2, -2), 224: (-2, -2, -2), 227: (-1, -1, -1), 228: (-3, -3, -3)}
# The lattices and the one operation besides the identity, for unique axis b and cell choices 1 to 3.
MONOCLINIC = {
    3: ("P", "-x,y,-z"), 4: ("P", "-x,y+1/2,-z"), 5: ("CAI", *["-x,y,-z"] * 3), 6: ("P", "x,-y,z"),
    7: ("PPP", "x,-y,z+1/2", "x+1/2,-y,z+1/2", "x+1/2,-y,z"), 8: ("CAI", *["x,-y,z"] * 3),
    9: ("CAI", "x,-y,z+1/2", "x+1/2,-y,z+1/2", "x+1/2,-y,z"), 10: ("P", "-x,y,-z"), 11: ("P", "-x,y+1/2,-z"),
    12: ("CAI", *["-x,y,-z"] * 3), 13: ("PPP", "-x,y,-z+1/2", "-x+1/2,y,-z+1/2", "-x+1/2,y,-z"),
    14: ("PPP", "-x,y+1/2,-z+1/2", "-x+1/2,y+1/2,-z+1/2", "-x+1/2,y+1/2,-z"),
    15: ("CAI", "-x,y,-z+1/2", "-x+1/2,y,-z+1/2", "-x+1/2,y,-z")}
CENTRING = {"A": [(0, 6, 6)], "B": [(6, 0, 6)], "C": [(6, 6, 0)], "I": [(6, 6, 6)], "R": [(4, 8, 8), (8, 4, 4)]}
PERMUTATIONS = {"": "x,y,z", "cab": "z,x,y", "bca": "y,z,x", "bao": "y,x,-z", "oba": "-z,y,x", "aob": "x,-z,y"}
# The symmorphic groups whose reciprocal lattice belongs to another class.
RECIPROCAL_PAIRS = [(22, 23), (42, 44), (69, 71), (119, 121), (149, 150), (156, 157), (162, 164), (187, 189),
                    (196, 197), (202, 204), (209, 211), (216, 217), (225, 229)]


def make_op(rotation, translation):
    op = gemmi.Op()
    op.rot = (np.rint(rotation).astype(int) * op.DEN).tolist()
    op.tran = np.rint(np.array(translation) * op.DEN).astype(int).tolist()
    return op.wrap()


def permuted(op, name):
    change = gemmi.Op(PERMUTATIONS[name])
    return (change * op * change.inverse()).wrap()


class Record:
    """`lattice` has a letter for each centring, in the order in which images are made: F is "ABC"."""

    def __init__(self, key, lattice="P", listed=None, centric=False):
        self.key, self.number, self.lattice, self.centric = key, key % 1000, lattice.strip("P"), centric
        self.listed = listed or [gemmi.Op()]

    def operations(self):
        ops = self.listed + [gemmi.Op("-x,-y,-z") * op for op in self.listed if self.centric]
        shifts = [(0, 0, 0)] + [shift for letter in self.lattice for shift in CENTRING[letter]]
        return [op.translated([2 * t for t in shift]).wrap() for op in ops for shift in shifts]


def monoclinic_records(number):
    lattices, *triplets = MONOCLINIC[number]
    for axis, name, letters in (0, "", lattices), (10000, "cab", lattices.translate(str.maketrans("CA", "AB"))):
        for choice, (letter, triplet) in enumerate(zip(letters, triplets)):
            listed = [gemmi.Op(), permuted(gemmi.Op(triplet), name)]
            yield Record(number + 1000 * choice + axis, letter, listed, number >= 10)


def ase_record(key, setting):
    group = Spacegroup(key % 1000, setting)
    lattice = "P" if key > 10000 else group.symbol[0]
    if lattice == "F":
        lattice = {22: "CBA", 43: "ACB", 69: "CBA", 70: "CBA"}.get(key % 1000, "ABC")
    listed = [make_op(*pair) for pair in zip(group.rotations, group.translations)]
    record = Record(key, lattice, listed, bool(group.centrosymmetric))
    if key in (72, 1138) and record.centric:  # these two list their whole general position
        record.listed += [(gemmi.Op("-x,-y,-z") * op).wrap() for op in listed]
        record.centric = False
    return record


def all_records():
    yield from (Record(0), Record(1), Record(2, centric=True))
    for number in range(3, 16):
        yield from monoclinic_records(number)
    for number in range(16, 231):
        yield ase_record(number, 1)
        if number in ORIGIN_SHIFTS or number in R_GROUPS:
            yield ase_record(number + (10000 if number in R_GROUPS else 1000), 2)
    yield from (Record(231, "I"), Record(232, "ABC"), Record(233), Record(234))


# Reflection classes, each as the directions that span it.
H, K, L = (1, 0, 0), (0, 1, 0), (0, 0, 1)
ZONES = {"hkl": [H, K, L], "0kl": [K, L], "h0l": [H, L], "hk0": [H, K], "h00": [H], "0k0": [K], "00l": [L],
         "hhl": [(1, 1, 0), L], "h-h0": [(1, -1, 0)], "hhh": [(1, 1, 1)], "hkil": [H, K, L], "hki0": [H, K],
         "hh-2hl": [(1, 1, 0), L], "h-h0l": [(1, -1, 0), L], "000l": [L], "h-h00": [(1, -1, 0)]}
CONDITIONS = """h=2n k=2n l=2n h=3n l=3n h=4n k=4n l=4n l=6n h+k=2n h+l=2n k+l=2n h,k=2n h,l=2n k,l=2n h+k+l=2n
    h+k,h+l,k+l=2n 2h+l=4n k+l=4n,k,l=2n h+l=4n,h,l=2n h+k=4n,h,k=2n h+l=3n -h+k=3n -h+k+l=3n h+l=3n,l=2n""".split()


def zones_of(record):
    if record.number <= 15:
        return "hkl hk0 0kl h0l 00l h00 0k0" if record.key > 10000 else "hkl h0l 0kl hk0 0k0 h00 00l"
    if record.number <= 74:
        return "hkl 0kl h0l hk0 h00 0k0 00l"
    if record.number <= 142:
        return "0kl h0l h00" if record.number == 127 else "hkl hk0 0kl hhl 00l h00 h-h0"
    if record.number <= 194:
        return "hhl hhh" if record.key > 10000 else "hkil hki0 hh-2hl h-h0l 000l h-h00"
    return "hkl 0kl hhl h00"


def satisfies(condition, h, k, l):
    return all(eval(term.replace("2h", "2*h"), {"h": h, "k": k, "l": l}) % int(modulus) == 0
               for terms, modulus in re.findall(r",?([^=]+)=(\d)n", condition) for term in terms.split(","))


def general_conditions(record):
    for zone in zones_of(record).split():
        span = np.array(ZONES[zone])
        shifts = [op.tran for op in record.operations() if (span @ op.rot == span * op.DEN).all()]
        members = [tuple(np.dot(factors, span)) for factors in itertools.product(range(7), repeat=len(span))]
        allowed = [not (np.dot(shifts, hkl) % gemmi.Op.DEN).any() for hkl in members]
        if not all(allowed):
            text = next(text for text in CONDITIONS if set(re.findall("[hkl]", text)) <= set(zone) and all(
                satisfies(text, *hkl) == present for hkl, present in zip(members, allowed)))
            yield f"{zone} {'h+k=2n,h+l,k+l=2n' if (record.key, zone) == (70, 'hkl') else text}"


def compact(symbol):
    """gemmi's "P 1 21/c 1" as "P12_1/c1"."""
    return "".join(re.sub(r"^(\d)(\d)", r"\1_\2", word) for word in symbol.split())


def short_symbol(symbol, number):
    return compact(" ".join(word for word in symbol.split() if word != "1") if 3 <= number <= 15 else symbol)


def table_rows():
    types = {}
    for hall in range(1, 531):
        entry = spglib.get_spacegroup_type(hall)
        types.setdefault(entry["number"], entry)
    symmorphic = {entry["arithmetic_crystal_class_number"]: number for number, entry in reversed(types.items())
                  if gemmi.SpaceGroup(number).is_symmorphic()}
    exchange = dict(RECIPROCAL_PAIRS + [pair[::-1] for pair in RECIPROCAL_PAIRS])
    yield '{0, 1, 0, 0, "T", "1", 0, 0, 0, 0, {}, "", ""}'
    for number, entry in types.items():
        free = next(text for last, text in [(2, "2, 3, 0, 0"), (15, "2, 1, 90, 90"), (74, "2, 0, 90, 90"), (
            142, "1, 0, 90, 90"), (194, "1, 0, 90, 120"), (230, "0, 0, 90, 90")] if number <= last)
        axes = ("b", "c") if 3 <= number <= 15 else ("", "")
        if number in R_GROUPS:
            axes = ("hexa" if number == 155 else "hexa.", "rhomb.")
        choices = 3 if number in THREE_CELLS else 2 if number in ORIGIN_SHIFTS else 1
        own_class = symmorphic[entry["arithmetic_crystal_class_number"]]
        letter, subscript, serial = re.match(r"(.)(.*)\^(\d+)", entry["schoenflies"]).groups()
        schoenflies = "1" if number == 1 else f"{letter}{serial}_{subscript}".rstrip("_")
        shift = ", ".join(f"{eighths / 8:g}" for eighths in ORIGIN_SHIFTS.get(number, ()))
        yield (f'{{{2 if axes[0] else 0}, {choices}, {number}, {exchange.get(own_class, own_class)}, '
               f'"{short_symbol(gemmi.SpaceGroup(number).hm, number)}", "{schoenflies}", {free}, {{{shift}}}, '
               f'"{axes[0]}", "{axes[1]}"}}')
    for number, name in (231, "BCC"), (232, "FCC"), (233, "PCC"):
        yield f'{{0, 1, {number}, 0, "{name}", "", 0, 0, 90, 90, {{}}, "", ""}}'


def symbol_rows(records):
    def triplets(operations):
        return frozenset(op.wrap().triplet() for op in operations)

    settings = {}
    for name in PERMUTATIONS:
        for record in records:
            if 1 <= record.number <= 230 and (not name or record.number <= 74):
                settings.setdefault(triplets(permuted(op, name) for op in record.operations()), (record.key, name))

    named = []  # (symbol, setting); the first symbol of a setting is the one shown
    groups = [(group, settings.get(triplets(group.operations()))) for group in gemmi.spacegroup_table()]
    groups = [(group, setting) for group, setting in groups if setting and group.ext not in ("1", "R")]
    for group, setting in groups:
        if not 3 <= group.number <= 15 or "b" in group.qualifier:
            named.append((short_symbol(group.hm, group.number), setting))
        named.append((compact(group.hm), setting))
    for hall in range(1, 531):
        entry, symmetry = spglib.get_spacegroup_type(hall), spglib.get_symmetry_from_database(hall)
        setting = settings.get(triplets(map(make_op, symmetry["rotations"], symmetry["translations"])))
        if setting and not entry["choice"].startswith(("1", "R")):
            named.append((entry["international_full"].replace(" ", ""), setting))
            if entry["number"] > 15:
                named.append((entry["international_short"], setting))
    named += [(short_symbol(group.hm, group.number), setting) for group, setting in groups
              if 3 <= group.number <= 15 and "c" in group.qualifier]
    named += [(symbol.replace("-3", "3"), setting) for symbol, setting in named if setting[0] % 1000 >= 200]

    rows = {}
    for symbol, setting in named:
        _, first = rows.setdefault(symbol.replace("_", "").upper(), (symbol, setting))
        assert first[0] % 1000 == setting[0] % 1000, symbol
    for symbol, (key, name) in sorted(rows.values(), key=lambda row: row[1][0] % 1000):
        yield f'{{"{symbol}", {key}, "{name}"}}'


def record_rows(records):
    for record in records:
        operations = ";".join(op.triplet() for op in record.listed)
        conditions = ";".join(general_conditions(record)) if record.number <= 230 else ""
        yield f'{{{record.key}, "{record.lattice}", {str(record.centric).lower()}, "{operations}", "{conditions}"}}'


def write(name, columns, rows):
    head = f"// Generated by scripts/generate_space_groups.py.\n// {columns}\n"
    (DATA / name).write_text(head + "".join(f"{row},\n" for row in rows))


if __name__ == "__main__":
    RECORDS = list(all_records())
    write("space_group_table.inc", "The fields of SpaceGroupInfo.", table_rows())
    write("space_group_records.inc", "Key, centrings, centrosymmetric, operations, general reflection conditions.",
          record_rows(RECORDS))
    write("space_group_symbols.inc", "Symbol, key, axis setting.", symbol_rows(RECORDS))
