#!/usr/bin/python3
"""Writes data/eht_parameters.inc, the extended-Hueckel parameter table that comes with the program.

Run from the top of the source tree: /usr/bin/python3 scripts/eht_parameters.py > data/eht_parameters.inc

The layout is fixed: one row per element and shell (symbol, Z, valence electrons, number of zetas, n, shell, Hii in eV,
exponent 1, exponent 2, coefficient 1, coefficient 2), H and HE with an s row only, every other label with s and p
rows, some with d and f rows (thorium lists its f row first), "UNQ" for element 104.

Values: the rows marked "given" are fixed by the program's own description. The rows marked "published, recalled"
are the standard values of the method as published by R. Hoffmann and co-workers (J. Chem. Phys. 39 (1963) 1397 and
the later papers of the group, as collected in the usual tables of Hoffmann-type parameters); they were written from
memory and are not checked against print. Every other row is left empty (Hii -0.000, exponent 0.0000): the engine
refuses those elements by name, and the remedy is a custom "*" line in the job.
"""

SYMBOLS = ("H HE LI BE B C N O F NE NA MG AL SI P S CL AR K CA SC TI V CR MN FE CO NI CU ZN GA GE AS SE BR KR "
           "RB SR Y ZR NB MO TC RU RH PD AG CD IN SN SB TE I XE CS BA LA CE PR ND PM SM EU GD TB DY HO ER TM YB LU "
           "HF TA W RE OS IR PT AU HG TL PB BI PO AT RN FR RA AC TH PA U NP PU AM CM BK CF ES FM MD NO LR UNQ").split()
assert len(SYMBOLS) == 104

# Electrons that are core, by stretch of the table (the program's valence count of an element).
CORES = [(2, 0), (10, 2), (18, 10), (30, 18), (36, 28), (48, 36), (54, 46), (71, 54), (80, 68), (86, 78),
         (103, 86), (112, 100)]


def valence(z):
    return next(z - core for last, core in CORES if z <= last)


def rng(a, b):
    return set(range(a, b + 1))


D_ROWS = rng(21, 30) | rng(39, 48) | rng(57, 80) | rng(89, 104) | {14, 15, 16}
F_ROWS = rng(58, 71) | rng(90, 104)
DZ_D = rng(21, 29) | rng(40, 46) | {57, 58, 62, 64, 70, 71} | rng(73, 80) | {90, 92}
DZ_F = {58, 62, 64, 70, 71, 90, 92, 104}

# Principal quantum numbers of the valence shells by period.
PERIOD_ENDS = [2, 10, 18, 36, 54, 86, 118]


def period(z):
    return next(i + 1 for i, last in enumerate(PERIOD_ENDS) if z <= last)


def quantum(z, shell):
    p = period(z)
    if shell in "sp":
        return p
    if shell == "d":
        return p - 1 if z > 20 else 3
    return p - 2


# Known rows: (Z, shell) -> (Hii, exp1, exp2, coeff1, coeff2) and the source.
GIVEN = "given"
HOFFMANN = "published, recalled: R. Hoffmann, J. Chem. Phys. 39 (1963) 1397 and the group's later tables"
KNOWN = {
    (1, "s"): ((-13.600, 1.3000, 0.0, 1.0, 0.0), GIVEN),
    (3, "s"): ((-5.400, 0.6500, 0.0, 1.0, 0.0), HOFFMANN),
    (3, "p"): ((-3.500, 0.6500, 0.0, 1.0, 0.0), HOFFMANN),
    (4, "s"): ((-10.000, 0.9750, 0.0, 1.0, 0.0), HOFFMANN),
    (4, "p"): ((-6.000, 0.9750, 0.0, 1.0, 0.0), HOFFMANN),
    (5, "s"): ((-15.200, 1.3000, 0.0, 1.0, 0.0), HOFFMANN),
    (5, "p"): ((-8.500, 1.3000, 0.0, 1.0, 0.0), HOFFMANN),
    (6, "s"): ((-21.400, 1.6250, 0.0, 1.0, 0.0), GIVEN),
    (6, "p"): ((-11.400, 1.6250, 0.0, 1.0, 0.0), GIVEN),
    (7, "s"): ((-26.000, 1.9500, 0.0, 1.0, 0.0), HOFFMANN),
    (7, "p"): ((-13.400, 1.9500, 0.0, 1.0, 0.0), HOFFMANN),
    (8, "s"): ((-32.300, 2.2750, 0.0, 1.0, 0.0), HOFFMANN),
    (8, "p"): ((-14.800, 2.2750, 0.0, 1.0, 0.0), HOFFMANN),
    (9, "s"): ((-40.000, 2.4250, 0.0, 1.0, 0.0), HOFFMANN),
    (9, "p"): ((-18.100, 2.4250, 0.0, 1.0, 0.0), HOFFMANN),
    (11, "s"): ((-5.100, 0.7330, 0.0, 1.0, 0.0), HOFFMANN),
    (11, "p"): ((-3.000, 0.7330, 0.0, 1.0, 0.0), HOFFMANN),
    (12, "s"): ((-9.000, 1.1000, 0.0, 1.0, 0.0), HOFFMANN),
    (12, "p"): ((-4.500, 1.1000, 0.0, 1.0, 0.0), HOFFMANN),
    (13, "s"): ((-12.300, 1.1670, 0.0, 1.0, 0.0), HOFFMANN),
    (13, "p"): ((-6.500, 1.1670, 0.0, 1.0, 0.0), HOFFMANN),
    (14, "s"): ((-17.300, 1.3830, 0.0, 1.0, 0.0), HOFFMANN),
    (14, "p"): ((-9.200, 1.3830, 0.0, 1.0, 0.0), HOFFMANN),
    (15, "s"): ((-18.600, 1.6000, 0.0, 1.0, 0.0), HOFFMANN),
    (15, "p"): ((-14.000, 1.6000, 0.0, 1.0, 0.0), HOFFMANN),
    (17, "s"): ((-26.300, 2.1830, 0.0, 1.0, 0.0), HOFFMANN),
    (17, "p"): ((-14.200, 1.7330, 0.0, 1.0, 0.0), HOFFMANN),
    (26, "s"): ((-9.100, 1.9000, 0.0, 1.0, 0.0), HOFFMANN),
    (26, "p"): ((-5.320, 1.9000, 0.0, 1.0, 0.0), HOFFMANN),
    (26, "d"): ((-12.600, 5.3500, 2.0000, 0.5505, 0.6260), GIVEN),
    (78, "s"): ((-9.077, 2.5540, 0.0, 1.0, 0.0), HOFFMANN),
    (78, "p"): ((-5.475, 2.5540, 0.0, 1.0, 0.0), HOFFMANN),
    (78, "d"): ((-12.590, 6.0130, 2.6960, 0.6334, 0.5513), GIVEN),
    (92, "f"): ((-10.620, 4.9430, 2.1060, 0.7844, 0.3908), GIVEN),
    (104, "f"): ((-10.620, 4.9430, 2.1060, 0.7844, 0.3908), GIVEN),
}


def shells(z):
    if z <= 2:
        return ["s"]
    order = ["s", "p"] + (["d"] if z in D_ROWS else []) + (["f"] if z in F_ROWS else [])
    if z == 90:
        order = ["f"] + order[:-1]
    return order


def row(z, shell):
    symbol = SYMBOLS[z - 1]
    double = (shell == "d" and z in DZ_D) or (shell == "f" and z in DZ_F)
    hii, e1, e2, c1, c2 = KNOWN.get((z, shell), ((-0.0, 0.0, 0.0, 1.0, 0.0), None))[0]
    if (z, shell) == (18, "s"):
        return "AR 18 8 1 3 s -0.0000 0.0000 0.0000 1.0000 0.0000 "  # given, as stored
    return (f"{symbol} {z} {valence(z)} {2 if double else 1} {quantum(z, shell)} {shell} "
            f"{hii:.3f} {e1:.4f} {e2:.4f} {c1:.4f} {c2:.4f} ")


def main():
    print("// Generated by scripts/eht_parameters.py; edit the script, not this file.")
    print('";EHParameters",')
    print('";numberOfBasisFunctions: 300",')
    print('";Atomlab AtNo Nvalen Nzeta Nquant Ang  IP       exp1     exp2   coeff1   coeff2  ",')
    rows = 0
    for z in range(1, 105):
        sources = sorted({KNOWN[(z, s)][1] for s in shells(z) if (z, s) in KNOWN})
        note = "; ".join(sources) if sources else "no values: refused by name"
        print(f"// {SYMBOLS[z - 1]}: {note}")
        for shell in shells(z):
            print(f'"{row(z, shell)}",')
            rows += 1
    assert rows == 298, rows


if __name__ == "__main__":
    main()
