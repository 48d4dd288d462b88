#!/usr/bin/python3
"""Judges data/space_group_relations.inc by the file format and by independent tables: pymatgen's maximal subgroups
for a) + b) + c), and gemmi's point groups for the index of every a) entry."""
import re
import sys
from pathlib import Path

import gemmi
from pymatgen.symmetry.groups import SYMM_DATA

DATA = Path(__file__).resolve().parent.parent / "data" / "space_group_relations.inc"


def lines():
    text = DATA.read_text()
    return [eval(line) for line in text.splitlines() if line.startswith('"')]  # C string literals, plain ASCII


def numbers(line):
    return [int(m) for m in re.findall(r"(?:\)|,)(\d+)", line)]


def point_order(number):
    return len(gemmi.find_spacegroup_by_number(number).operations().sym_ops)


def main():
    text = "".join(lines())
    file_lines = text[:-1].split("\n")
    faults = []
    if len(file_lines) != 1878:
        faults.append(f"{len(file_lines)} lines")
    faults += [f"long line {line[:20]}" for line in file_lines if len(line) > 199]
    blocks = {int(file_lines[i][4:]): file_lines[i + 1:i + 7] for i in range(len(file_lines))
              if file_lines[i].startswith("Nr. ")}
    judge = SYMM_DATA["maximal_subgroups"]
    largest, ratios = 0, set()
    for n in range(1, 231):
        lists = blocks[n]
        largest = max(largest, *(len(re.findall(r"(?:\)|,)\d", l)) for l in lists))
        made = set(numbers(lists[0]) + numbers(lists[1]) + numbers(lists[2]))
        expected = set(judge[str(n)]) - {n}
        if made != expected:
            faults.append(f"{n}: a)-c) {sorted(made)}, pymatgen {sorted(expected)}")
        for m in numbers(lists[0]):
            ratio = point_order(n) / point_order(m)
            ratios.add(ratio)
            if ratio not in (2, 3, 4):
                faults.append(f"{n}: a) entry {m} has index {ratio}")
    print(f"{len(file_lines)} lines, longest {max(map(len, file_lines))} bytes, at most {largest} entries a list, "
          f"a) indices {sorted(ratios)}, {len(faults)} faults")
    print("\n".join(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
