#!/usr/bin/python3
"""Writes tests/fixtures/espresso/lattices.txt: the lattice vectors that pw.x itself makes for every ibrav.

Needs Debian's quantum-espresso (pw.x). Run from the top of the source tree:
    /usr/bin/python3 scripts/espresso_lattices.py > tests/fixtures/espresso/lattices.txt

Each case is given once by celldm and, where the lattice has free lengths or angles, once more by A, B, C and the
cosines. Each output line: the &SYSTEM assignments, "|", then the three vectors in angstrom, as pw.x prints them
("crystal axes" times "lattice parameter (alat)", in pw.x's own bohr).

For ibrav=-13 pw.x after 6.7 changed the basis of the same lattice: before, (a/2, b/2, 0), (-a/2, b/2, 0); since,
(a/2, -b/2, 0), (a/2, b/2, 0), which the reader follows. An older pw.x's vectors are turned into the newer ones.
"""
import re
import subprocess
import tempfile

BOHR = 0.52917720859  # pw.x's own bohr, with which it turns A, B and C into bohr
CELLDM = "celldm(1)=10.0, celldm(2)=1.2, celldm(3)=1.5"
CASES = [
    (1, "celldm(1)=10.0"), (2, "celldm(1)=10.2"), (3, "celldm(1)=10.0"), (-3, "celldm(1)=10.0"),
    (4, "celldm(1)=10.0, celldm(3)=1.5"), (5, "celldm(1)=10.0, celldm(4)=0.3"), (-5, "celldm(1)=10.0, celldm(4)=0.3"),
    (6, "celldm(1)=10.0, celldm(3)=1.5"), (7, "celldm(1)=10.0, celldm(3)=1.5"), (8, CELLDM), (9, CELLDM), (-9, CELLDM),
    (91, CELLDM), (10, CELLDM), (11, CELLDM), (12, CELLDM + ", celldm(4)=-0.2"), (-12, CELLDM + ", celldm(5)=-0.25"),
    (13, CELLDM + ", celldm(4)=-0.2"), (-13, CELLDM + ", celldm(5)=-0.25"),
    (14, CELLDM + ", celldm(4)=0.1, celldm(5)=-0.2, celldm(6)=0.15"),
    (4, "A=3.0, C=5.0"), (5, "A=4.0, cosAB=0.3"), (8, "A=3.0, B=4.0, C=5.0"), (12, "A=3.0, B=4.0, C=5.0, cosAB=-0.2"),
    (-12, "A=3.0, B=4.0, C=5.0, cosAC=-0.25"), (-13, "A=3.0, B=4.0, C=5.0, cosAC=-0.25"),
    (14, "A=3.0, B=4.0, C=5.0, cosBC=0.1, cosAC=-0.2, cosAB=0.15"),
]
INPUT = """&control
 calculation='scf', pseudo_dir='/usr/share/espresso/pseudo'
/
&system
 ibrav={ibrav}, {lattice}, nat=1, ntyp=1, ecutwfc=5
/
&electrons
 electron_maxstep=1
/
ATOMIC_SPECIES
Si 28.0 Si.pz-vbc.UPF
ATOMIC_POSITIONS crystal
Si 0 0 0
K_POINTS gamma
"""

for ibrav, lattice in CASES:
    with tempfile.TemporaryDirectory() as folder:
        result = subprocess.run(["pw.x"], input=INPUT.format(ibrav=ibrav, lattice=lattice), cwd=folder,
                                capture_output=True, text=True)
    output = result.stdout
    alat = float(re.search(r"celldm\(1\)=\s*(\S+)", output).group(1))  # six decimals, where alat has four
    axes = re.findall(r"a\(\d\) = \(\s*(\S+)\s+(\S+)\s+(\S+)\s*\)", output)[:3]
    axes = [[float(x) for x in axis] for axis in axes]
    if ibrav == -13 and axes[0][1] > 0:  # the basis of pw.x 6.7 and older
        axes = [[0.0 - x for x in axes[1]], axes[0], axes[2]]
    numbers = " ".join(f"{x * alat * BOHR:.6f}" for axis in axes for x in axis)
    print(f"ibrav={ibrav}, {lattice} | {numbers}")
