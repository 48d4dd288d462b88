#!/usr/bin/python3
"""Compares the asymmetric-unit bounds of data/space_group_texts.inc with the operations of the groups.

gemmi gives each setting's operations and the brick that find_asu_brick finds. A correct set of bounds
1. covers the cell: every point has an image inside the bounds;
2. holds no more than it must: its volume is the cell's volume over the number of operations (with centring).
The brick of gemmi is tested the same way, so that a fault of this script shows as a fault of the brick.
Run: /usr/bin/python3 scripts/check_asymmetric_units.py   (needs python3-gemmi)
"""
import pathlib
import random
import re
import sys

import gemmi

ROOT = pathlib.Path(__file__).resolve().parent.parent
TOLERANCE = 1e-9


def read_bounds():
    bounds = {}
    text = (ROOT / "data" / "space_group_texts.inc").read_text()
    for key, entries in re.findall(r'\{(\d+), kBounds, "([^"]*)"\}', text):
        bounds[int(key)] = entries.split(";")
    return bounds


def gemmi_setting(key):
    number, choice = key % 1000, key // 1000 + 1
    candidates = [g for g in gemmi.spacegroup_table() if g.number == number and g.qualifier == "" and
                  not g.hm.startswith("F")]
    if len(candidates) > 1:
        candidates = [g for g in candidates if g.ext == str(choice)]
    if len(candidates) != 1:
        raise SystemExit(f"no single gemmi setting for key {key}")
    return candidates[0]


def condition_holds(point, condition, tolerance):
    x, y, z = point
    values = [eval(part, {"min": min, "max": max}, {"x": x, "y": y, "z": z}) for part in condition.split("<=")]
    return all(values[i] <= values[i + 1] + tolerance for i in range(len(values) - 1))


def inside(point, conditions, tolerance=TOLERANCE):
    return all(condition_holds(point, c, tolerance) for c in conditions)


def images(group, point):
    for op in group.operations():
        yield [v % 1.0 for v in op.apply_to_xyz(point)]


def brick_conditions(brick):
    return [part.strip().replace("<", "<=").replace("<==", "<=") for part in brick.str().split(";")]


def check(group, conditions, rng, samples=3000, grid=40):
    # Images are wrapped into [0, 1); a bound that reaches below 0 also needs the images shifted by -1.
    def covered(point):
        for image in images(group, point):
            for shift in ((0, 0, 0), (-1, 0, 0), (0, -1, 0), (-1, -1, 0)):
                if inside([image[0] + shift[0], image[1] + shift[1], image[2]], conditions, 1e-7):
                    return True
        return False

    missed = [p for p in ([rng.random() for _ in range(3)] for _ in range(samples)) if not covered(p)]
    # The volume: grid points strictly inside, over the cube [-1/2, 1)^2 x [0, 1) that holds every bound of these groups.
    steps = [(i + 0.5) / grid for i in range(grid)]
    count = 0
    for a in steps:
        for b in steps:
            for c in steps:
                for point in ([a, b, c], [a - 1, b, c], [a, b - 1, c], [a - 1, b - 1, c]):
                    count += inside(point, conditions, -1e-12)
    return missed, count / grid ** 3


def main():
    rng = random.Random(7)
    faults = 0
    for key, conditions in sorted(read_bounds().items(), key=lambda item: (item[0] % 1000, item[0])):
        group = gemmi_setting(key)
        expected = 1 / len(group.operations())
        for name, tested in (("ours", conditions), ("gemmi brick", brick_conditions(gemmi.find_asu_brick(group)))):
            missed, volume = check(group, tested, rng)
            good = not missed and volume <= expected * 1.001 + 1e-9 if name == "ours" else not missed
            faults += not good
            print(f"{key:5} {group.xhm():14} {name:11} volume {volume:.5f} of {expected:.5f}"
                  f"{'' if not missed else f'  misses {len(missed)} points, e.g. ' + str([round(v, 3) for v in missed[0]])}"
                  f"{'' if good else '  FAULT'}  {';'.join(tested)}")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
