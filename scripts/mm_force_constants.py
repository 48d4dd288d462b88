#!/usr/bin/env python3
"""Bond-stretch, bending and out-of-plane constants of the molecular-mechanics tables from textbook wavenumbers.

k = mu omega^2 of the two atoms' reduced mass (a diatomic view of the bond), in kcal/mol/A^2, the unit of the
table rows (src/mm/forcefield/main_tables.cpp). Run it and copy the figures into the rows it names. Only bonds with
a stretching band of their own in the correlation tables, or a fundamental of a named molecule, are listed; for a
group of two like bonds (nitro, carboxylate, sulfone) the antisymmetric band stands for the bond. A single bond at
an aromatic carbon, whose stretch the spectra give only mixed into the ring's modes, shares the constant of the
same atoms' bond at an sp2 carbon (SHARED below); the ring C-S of thiophene, the C-S of thioanisole and a C-Br at
an aromatic carbon have none to share and keep the default.

The scale. k = mu omega^2 (and F = lambda / G below) is the spectroscopic force constant: the curvature of a
harmonic V = k q^2 / 2 that puts the mode at its band. The engine's terms are E = k q^2, with no factor 1/2, so a
mode of one such term alone comes out sqrt2 above its band (chloromethane's C-Cl: 407.7 kcal/mol/A^2, the
2.83 mdyn/A that 732 cm-1 needs, is 815 of curvature, 1035 cm-1). That is the scale of the force field's own
published rows, which hold the spectroscopic constant in the same E = k q^2: their C(sp3)-C(sp3) 633.6 is
4.40 mdyn/A, against ethane's C-C stretching force constant of about 4.5, and their X-H 700.0 is 4.86 mdyn/A,
against about 5.0 for C-H (SCALE below; their C#C and aromatic 1400.0, 9.73 mdyn/A, fit neither scale: acetylene's
C#C is about 15.6 mdyn/A). Every row of this script keeps that one scale, so that its rows and the published ones
weigh alike; vibrational frequencies from the tables come out some 40 per cent high, the published rows' as ours.
"""
import math

import numpy as np

AMU = 1.66054e-27
C = 2.99792458e10  # cm/s
MASS = {"H": 1.008, "C": 12.011, "N": 14.007, "O": 15.999, "F": 18.998, "P": 30.974, "S": 32.06, "Cl": 35.45,
        "Br": 79.904, "I": 126.904}

# bond, atoms, wavenumber (cm^-1): the usual infrared correlation tables, or the fundamental of the named molecule
# (gas-phase infrared spectra)
BONDS = [("C.3-H", "C", "H", 2950), ("C.2-H", "C", "H", 3050), ("C.1-H", "C", "H", 3300),
         ("O.3-H", "O", "H", 3650), ("N.3-H", "N", "H", 3400), ("S.3-H", "S", "H", 2570),
         ("C.2=O.2", "C", "O", 1715), ("C.2=C.2", "C", "C", 1650),
         ("C.3-O.3 (methanol)", "C", "O", 1033), ("C.3-N.3 (methylamine)", "C", "N", 1044),
         ("C.3-F (fluoromethane)", "C", "F", 1049), ("C.3-Cl (chloromethane)", "C", "Cl", 732),
         ("C.3-Br (bromomethane)", "C", "Br", 611), ("C.3-I (iodomethane)", "C", "I", 533),
         ("C#N (nitriles)", "C", "N", 2250), ("C=N (imines, oximes)", "C", "N", 1660),
         ("S=O (sulfoxides)", "S", "O", 1050), ("P-H (phosphine)", "P", "H", 2323),
         ("C(sp2)-O (esters)", "C", "O", 1200), ("C(ar)-O (phenols)", "C", "O", 1230),
         ("C.3-S (thiols, sulfides)", "C", "S", 700), ("S-S (disulfides)", "S", "S", 510),
         ("C-N ring (pyridines)", "C", "N", 1600), ("C-O (carboxylates, as.)", "C", "O", 1580),
         ("N-O (nitro, as.)", "N", "O", 1550), ("S=O (sulfones, as.)", "S", "O", 1320),
         ("C=O (ketenes)", "C", "O", 2150), ("C(ar)-N (aromatic amines)", "C", "N", 1300),
         ("N-O (oximes)", "N", "O", 945),
         ("C.3-C.2 (propene)", "C", "C", 919), ("C.3-C.1 (acetonitrile)", "C", "C", 920),
         ("C.2-C.2 (trans-butadiene)", "C", "C", 1205), ("C.2-N.am (formamide)", "C", "N", 1255),
         ("C.3-NO2 (nitromethane, Raman)", "C", "N", 918), ("N-O (hydroxylamine)", "N", "O", 895),
         ("C=S (thioformaldehyde)", "C", "S", 1059), ("C.2-F (vinyl fluoride)", "C", "F", 1157),
         ("C.2-Cl (vinyl chloride)", "C", "Cl", 720)]

# the published stretch rows against textbook stretching force constants (mdyn/A; 1 mdyn/A = 143.93 kcal/mol/A^2)
SCALE = [("C.3-C.3", 633.6, "ethane C-C", 4.5), ("*-H", 700.0, "C-H", 5.0), ("C.1#C.1", 1400.0, "acetylene C#C", 15.6)]
MDYN = 100 * 1e-20 * 6.02214e23 / 4184
for row, k, bond, f in SCALE:
    print(f"published {row:8s} {k:7.1f} kcal/mol/A^2 = {k / MDYN:5.2f} mdyn/A;  {bond} {f:5.1f} mdyn/A:"
          f" row / f = {k / MDYN / f:4.2f}")

for name, a, b, wavenumber in BONDS:
    mu = MASS[a] * MASS[b] / (MASS[a] + MASS[b]) * AMU
    k = 4 * math.pi ** 2 * (C * wavenumber) ** 2 * mu  # N/m
    print(f"{name:24s} {wavenumber:5d} cm-1  k = {k * 1e-20 * 6.02214e23 / 4184:7.1f} kcal/mol/A^2")

# bond at an aromatic carbon: the bond (of BONDS, or a published row) whose constant it shares
SHARED = [("C.3-C.ar", "C.3-C.2 (propene)"), ("C.ar-C.2, C.ar-C.ar single", "C.2-C.2 (trans-butadiene)"),
          ("C.ar-C.1", "C.1-C.2 single (published, 1340.0)"), ("C.ar-F", "C.2-F (vinyl fluoride)"),
          ("C.ar-Cl", "C.2-Cl (vinyl chloride)"), ("C.ar-O.3 ring (furan)", "C(ar)-O (phenols)"),
          ("C.ar-N.pl3 ring (pyrrole)", "C(ar)-N (aromatic amines)")]
for bond, source in SHARED:
    print(f"{bond:28s} shares {source}")

# water's bending constant, 0.70 aJ/rad^2, per square degree
print("H-O-H bend", round(0.70 * 602.214 / 4.184 / (180 / math.pi) ** 2, 4), "kcal/mol/deg^2")

# ---------------------------------------------------------------------------------------------------------------
# Bending and out-of-plane constants (kcal/mol/deg^2, the unit of the angle rows).
#
# The rule is the stretch rule's: F = lambda / G, lambda = 4 pi^2 c^2 nu^2, the spectroscopic constant of a
# harmonic F q^2 / 2, stored as the k of the force field's E = k q^2 (the published rows' scale, above), the mode
# treated as isolated; in the engine the mode comes out sqrt2 above its band. G is Wilson's G-matrix element of the mode's
# coordinate S (Wilson, Decius and Cross, Molecular Vibrations, 1955): G = sum over atoms of |s_a|^2 / m_a, s_a the
# derivative of S by the atom's position. For one angle 1-2-3 that is G = 1/(m1 r1^2) + 1/(m3 r2^2) +
# (1/m2)(1/r1^2 + 1/r2^2 - 2 cos(theta)/(r1 r2)); below G is found from the s-vectors themselves (by central
# differences, checked against that closed form on water), so that the same code serves a symmetry coordinate
# S = sum c_i theta_i (normalised, sum c_i^2 = 1) and the out-of-plane angle as the program defines it.
#
# F of S is the second derivative of the force field's energy by S with the molecule's other internal coordinates
# held: if the force-field terms of the row change by a_i per unit of S, E = k sum a_i^2 S^2 and
# k = lambda / (G sum a_i^2). The sums, worked out from the coordinates and the redundancy of a flat centre (its
# three angles sum to 360 degrees, so with the centre's other in-plane bend held an opened angle closes each of
# its two neighbours by half):
#  - benzene's e2g ring deformation, S = (2a1 - a2 - a3 + 2a4 - a5 - a6)/sqrt12 of the ring angles, the in-plane
#    C-H bends held: each ring angle moves by c_i and its two C-C-H by -c_i/2, all terms of the one aromatic row:
#    sum = sum c_i^2 (1 + 2/4) = 3/2;
#  - a local in-plane C-H bend (theta1 - theta2)/sqrt2 of the two C-C-H at one carbon, the ring angles held:
#    sum = 1/2 + 1/2 = 1;
#  - an NH2 scissor at a flat nitrogen, S = H-N-H, its rock held: H-N-H by 1, each C-N-H by -1/2: sum = 3/2;
#  - a pyramidal XH3 (ammonia, phosphine), whose three angles are independent: its symmetric (umbrella) and
#    degenerate deformations S = sum c_i theta_i both give sum = 1; the row takes the mean of the three
#    constants (one a1, two e), which keeps the trace of the molecule's bending force constants;
#  - a linear centre: its term is k (1 + cos theta) = k delta^2 / 2 for a bend delta from straight, so each
#    bend counts 1/2; acetylene's trans (pi g) and cis (pi u) bends S = (d1 +- d2)/sqrt2 give sum = 1/2, and the
#    row takes the mean of the two constants.
#
# The out-of-plane terms are E = k psi^2 on the angle psi of each bond at a flat three-bonded centre against the
# plane of the other two (psi = asin((u1 x u2) . u3 / sin(u1, u2)), src/mm/forcefield/out_of_plane.cpp). A flat
# centre of four atoms has one out-of-plane internal coordinate: every psi_i of the centre is a_i psi_1 (a_i from
# any out-of-plane motion of the centre), so the three terms give E = k (1 + a_2^2 + a_3^2) psi_1^2 and
# k = lambda / (G_psi1 sum a_i^2), whichever psi is taken as S. Formaldehyde's b1 wag (1167 cm-1) is a mode of
# this coordinate alone and moves no other term of the force field (no torsion, and the angles only to second
# order): the constant is exact for it in this view (in the engine sqrt2 above, as the check below finds).
# Ethene's and benzene's wags also move the published torsion terms; they are printed, for one centre alone, only
# for comparison.
#
# Geometries are the rows' own reference lengths and angles (the constant then holds at the force field's own
# minimum); wavenumbers are gas-phase fundamentals (Shimanouchi, Tables of Molecular Vibrational Frequencies,
# NSRDS-NBS 39, 1972; Herzberg, Infrared and Raman Spectra of Polyatomic Molecules, 1945) or the infrared
# correlation tables.

KCAL_PER_RAD2 = AMU * 1e-20 * 6.02214e23 / 4184  # s^-2 amu A^2 -> kcal/mol (per rad^2)
DEG2 = (math.pi / 180) ** 2
MH, MC, MN, MO, MP = MASS["H"], MASS["C"], MASS["N"], MASS["O"], MASS["P"]


def unit(v):
    return v / np.linalg.norm(v)


def angle(x, i, j, k):
    a, b = unit(x[i] - x[j]), unit(x[k] - x[j])
    return math.acos(max(-1.0, min(1.0, float(a @ b))))


def linear_bend(x, i, j, k):
    """Signed bend from straight of i-j-k in the xz plane, for a molecule along z bent along x."""
    a, b = x[j] - x[i], x[k] - x[j]
    return math.atan2(a[0], a[2]) - math.atan2(b[0], b[2])


def out_of_plane(x, c, p1, p2, q):
    u1, u2, u3 = unit(x[p1] - x[c]), unit(x[p2] - x[c]), unit(x[q] - x[c])
    return math.asin(float(np.cross(u1, u2) @ u3) / math.sqrt(1 - float(u1 @ u2) ** 2))


def s_vectors(f, x, h=1e-5):
    g = np.zeros_like(x)
    for a in range(x.shape[0]):
        for d in range(3):
            xp, xm = x.copy(), x.copy()
            xp[a, d] += h
            xm[a, d] -= h
            g[a, d] = (f(xp) - f(xm)) / (2 * h)
    return g


def g_element(f, x, masses):
    s = s_vectors(f, x)
    return float((s * s / np.array(masses)[:, None]).sum())


def constant(x, masses, coordinate, weight, wavenumber):
    """k in kcal/mol/rad^2 such that (k weight) S^2 / 2 gives S the wavenumber as an isolated mode; and G. In the
    engine's E = k weight S^2 the mode comes out sqrt2 above it, on the scale of the published rows."""
    g = g_element(coordinate, x, masses)
    return (2 * math.pi * C * wavenumber) ** 2 / g * KCAL_PER_RAD2 / weight, g


def benzene(rcc=1.395, rch=1.080):  # the aromatic rows' C-C and C-H
    ring = [np.array([rcc * math.cos(math.pi / 3 * i), rcc * math.sin(math.pi / 3 * i), 0.0]) for i in range(6)]
    return np.array(ring + [p * (rcc + rch) / rcc for p in ring]), [MC] * 6 + [MH] * 6


def show(name, wavenumber, k, g, note=""):
    print(f"{name:46s} {wavenumber:>9} cm-1  G {g:6.3f}  k = {k * DEG2:.4f}{note}")


print()
print("Bending constants (G in amu^-1 A^-2 rad^-2; k in kcal/mol/deg^2)")

# Water, a check of the numerical G against the closed form (the row keeps 0.70 aJ/rad^2 of a full analysis).
r, half = 0.96, math.radians(104.5) / 2
xw = np.array([[0.0, 0.0, 0.0], [r * math.sin(half), 0, r * math.cos(half)], [-r * math.sin(half), 0, r * math.cos(half)]])
kw, gw = constant(xw, [MO, MH, MH], lambda x: angle(x, 1, 0, 2), 1, 1595)
assert abs(gw - (2 / (MH * r * r) + (2 - 2 * math.cos(2 * half)) / (MO * r * r))) < 1e-6 * gw
show("water H-O-H (check of G)", 1595, kw, gw)

# Aromatic carbon, X-C.ar-X: benzene's e2g ring deformation nu6, 606 cm-1 (sum 3/2).
x, m = benzene()
ring = [(lambda x, i=i: angle(x, (i - 1) % 6, i, (i + 1) % 6)) for i in range(6)]
coeff = [2, -1, -1, 2, -1, -1]
k, g = constant(x, m, lambda x: sum(c * f(x) for c, f in zip(coeff, ring)) / math.sqrt(12), 1.5, 606)
show("C.ar: benzene e2g ring deformation", 606, k, g, "   <- row X-C.ar-X")
# For comparison, benzene's in-plane C-H bending fundamentals on the local coordinate at one carbon (sum 1):
for nu, band in ((1350, "a2g"), (1178, "e2g"), (1150, "b2u"), (1038, "e1u")):
    k, g = constant(x, m, lambda x: (angle(x, 5, 0, 6) - angle(x, 1, 0, 6)) / math.sqrt(2), 1, nu)
    show("  (comparison) benzene in-plane C-H bend " + band, nu, k, g)

# sp carbon, X-C.1-X, linear: acetylene's trans (pi g) 612 and cis (pi u) 730 cm-1 bends (sum 1/2), the mean.
xa = np.array([[0, 0, -0.602], [0, 0, 0.602], [0, 0, -0.602 - 1.06], [0, 0, 0.602 + 1.06]], float)
ma = [MC, MC, MH, MH]
d1, d2 = (lambda x: linear_bend(x, 2, 0, 1)), (lambda x: linear_bend(x, 0, 1, 3))
kt, gt = constant(xa, ma, lambda x: (d1(x) + d2(x)) / math.sqrt(2), 0.5, 612)
kc, gc = constant(xa, ma, lambda x: (d1(x) - d2(x)) / math.sqrt(2), 0.5, 730)
show("  acetylene trans bend (pi g)", 612, kt, gt)
show("  acetylene cis bend (pi u)", 730, kc, gc)
show("C.1: acetylene, the mean", "612, 730", (kt + kc) / 2, float("nan"), "   <- row X-C.1-X")
# For comparison, HCN's bend (712 cm-1), one linear term (sum 1/2):
xh = np.array([[0, 0, 0], [0, 0, -1.06], [0, 0, 1.16]], float)
k, g = constant(xh, [MC, MH, MN], lambda x: linear_bend(x, 1, 0, 2), 0.5, 712)
show("  (comparison) HCN bend", 712, k, g)


def pyramid_row(name, r, theta_deg, m_centre, umbrella, degenerate, row):
    """XH3 with bonds r and angles theta: the mean of the umbrella (a1) and the two degenerate (e) constants."""
    c = math.cos(math.radians(theta_deg))
    sb = math.sqrt((1 - c) * 2 / 3)  # the bonds' sine against the axis: cos theta = 1 - 3/2 sin^2
    cb = math.sqrt(1 - sb * sb)
    x = np.array([[0.0, 0.0, 0.0]] + [r * np.array([sb * math.cos(2 * math.pi / 3 * i),
                                                    sb * math.sin(2 * math.pi / 3 * i), cb]) for i in range(3)])
    m = [m_centre, MH, MH, MH]
    t = [lambda x, i=i, j=j: angle(x, i, 0, j) for i, j in ((1, 2), (2, 3), (3, 1))]
    k1, g1 = constant(x, m, lambda x: (t[0](x) + t[1](x) + t[2](x)) / math.sqrt(3), 1, umbrella)
    k2, g2 = constant(x, m, lambda x: (2 * t[0](x) - t[1](x) - t[2](x)) / math.sqrt(6), 1, degenerate)
    show(f"  {name} umbrella (a1)", umbrella, k1, g1)
    show(f"  {name} degenerate deformation (e)", degenerate, k2, g2)
    show(f"{row.split()[0]}: {name}, the mean (a1 + 2 e) / 3", f"{umbrella}, {degenerate}", (k1 + 2 * k2) / 3,
         float("nan"), "   <- row " + row.split()[1])


# sp3 nitrogen, X-N.3-X: ammonia's nu2 (the mean of the inversion doublet 932 and 968, 950 cm-1) and nu4 (1627),
# at the row's 107 degrees and N-H 1.01 A.
pyramid_row("ammonia", 1.010, 107.0, MN, 950, 1627, "N.3 X-N.3-X")
# Phosphine, X-P.3-X: phosphine's nu2 (992 cm-1) and nu4 (1118), at the row's 98.5 degrees and P-H 1.42 A.
pyramid_row("phosphine", 1.420, 98.5, MP, 992, 1118, "P.3 X-P.3-X")

# Planar nitrogen, X-N.pl3-X: the NH2 scissor of primary amines of the correlation tables (1650-1580 cm-1, as 1615),
# on an aromatic carbon at the aniline row's C-N 1.40 A, N-H 1.01 A, angles 120 (sum 3/2).
r, s60, c60 = 1.010, math.sin(math.radians(60)), math.cos(math.radians(60))
xn = np.array([[0.0, 0.0, 0.0], [-1.40, 0.0, 0.0], [r * c60, r * s60, 0.0], [r * c60, -r * s60, 0.0]])
k, g = constant(xn, [MN, MC, MH, MH], lambda x: angle(x, 2, 0, 3), 1.5, 1615)
show("N.pl3: NH2 scissor of primary amines", 1615, k, g, "   <- row X-N.pl3-X")


# ---------------------------------------------------------------------------------------------------------------
# Rows whose mode also moves terms of rows that already have their constant (the published X-C.2-H row, 0.012, the
# aromatic row, 0.020): those terms' share is taken off first, F(S) = k_row sum_row a_i^2 + sum_other k_j a_j^2.


def shared_constant(x, masses, coordinate, own, others, wavenumber):
    """k of the row (kcal/mol/rad^2) whose terms move by sum a_i^2 = own per unit of S, when the mode also moves
    terms of other rows, others = [(k in kcal/mol/deg^2, sum a_j^2)]."""
    g = g_element(coordinate, x, masses)
    total = (2 * math.pi * C * wavenumber) ** 2 / g * KCAL_PER_RAD2
    return (total - sum(k / DEG2 * a for k, a in others)) / own, g


def flat_centre(centre, partners):
    """Three partners (element mass, bond length, direction in degrees in the xy plane) around a flat centre."""
    x = [np.zeros(3)] + [r * np.array([math.cos(math.radians(t)), math.sin(math.radians(t)), 0.0])
                         for _, r, t in partners]
    return np.array(x), [centre] + [m for m, _, _ in partners]


K_C2H = 0.012  # the published X-C.2-H row
K_CAR = 0.020  # the aromatic row X-C.ar-X as stored

# sp2 carbon, C=C-C(sp3) (the propene row): propene's C=C-C deformation nu14, 428 cm-1 (Shimanouchi 1972), at the
# rows' C=C 1.335, C-C 1.50, C-H 1.09 A and 124.3 degrees. S = C=C-C; with the C-H rock held the C=C-H and C-C-H
# angles (the published X-C.2-H row) each close by 1/2: own sum 1, theirs 2 x 1/4.
t = 124.3
x, m = flat_centre(MC, [(MC, 1.335, 0.0), (MC, 1.50, t), (MH, 1.09, t + (360 - t) / 2)])
k, g = shared_constant(x, m, lambda x: angle(x, 1, 0, 2), 1, [(K_C2H, 0.5)], 428)
show("C.2: propene C=C-C deformation", 428, k, g, "   <- row C.2=C.2-C.3")

# sp2 carbon, the other angles between heavy atoms at it (X-C.2-X): acetaldehyde's C-C=O deformation nu10, 509
# cm-1 (Shimanouchi 1972), at the rows' C=O 1.22, C-C 1.50, C-H 1.09 A and 120 degrees. S = C-C=O; with the C-H
# rock held the two angles at the hydrogen (the published row) close by 1/2 each.
x, m = flat_centre(MC, [(MO, 1.22, 0.0), (MC, 1.50, 120.0), (MH, 1.09, 240.0)])
k, g = shared_constant(x, m, lambda x: angle(x, 1, 0, 2), 1, [(K_C2H, 0.5)], 509)
show("C.2: acetaldehyde C-C=O deformation", 509, k, g, "   <- row X-C.2-X")
# sp2 carbon, C(sp3)-C(sp2)-C(sp3) (the acetone row): acetone's C-C-C deformation nu8 (a1), 385 cm-1 (Shimanouchi
# 1972), at the rows' C=O 1.22, C-C 1.50 A and C-C-C 116.6 degrees. S = C-C-C, each C-C=O (the X-C.2-X row's
# constant, 0.025, as the C(sp3)-C=O row has it) closing by 1/2: own sum 1, theirs 2 x 1/4.
t = 116.6
x, m = flat_centre(MC, [(MO, 1.22, 0.0), (MC, 1.50, 180.0 - t / 2), (MC, 1.50, 180.0 + t / 2)])
k, g = shared_constant(x, m, lambda x: angle(x, 2, 0, 3), 1, [(0.025, 0.5)], 385)
show("C.2: acetone C-C-C deformation (a1)", 385, k, g, "   <- row C.3-C.2-C.3")

# Amide nitrogen, X-N.am-X: formamide's NH2 scissor nu5, 1572 cm-1 (gas; Shimanouchi 1972), at the rows' C-N
# 1.345, N-H 1.01 A and 120 degrees; all three angles are the row's (sum 3/2, as the planar nitrogen's).
x, m = flat_centre(MN, [(MC, 1.345, 0.0), (MH, 1.01, 120.0), (MH, 1.01, 240.0)])
k, g = constant(x, m, lambda x: angle(x, 2, 0, 3), 1.5, 1572)
show("N.am: formamide NH2 scissor", 1572, k, g, "   <- row X-N.am-X")

# Aromatic nitrogen, X-N.ar-X: pyridine's ring deformation 6a (a1), benzene's e2g deformation with the nitrogen on
# its axis, 601 cm-1 (gas) to 605 (liquid), as 603, on benzene's ring (the aromatic rows' C-C 1.395 and C-H 1.08 A,
# angles 120) with the nitrogen in place of a C-H. S = (2a1 - a2 - a3 + 2a4 - a5 - a6)/sqrt12, a1 at the nitrogen:
# the nitrogen's ring angle moves by 2/sqrt12 (own sum 1/3); the five ring carbons' angles and their C-C-H, held
# against the C-H bends, are the aromatic row's, 3/2 sum c_i^2 = 3/2 x 8/12 = 1.
x, m = benzene()
x, m = np.delete(x, 6, axis=0), [MN] + m[1:6] + m[7:]
ring = [(lambda x, i=i: angle(x, (i - 1) % 6, i, (i + 1) % 6)) for i in range(6)]
coeff = [2, -1, -1, 2, -1, -1]
k, g = shared_constant(x, m, lambda x: sum(c * f(x) for c, f in zip(coeff, ring)) / math.sqrt(12), 1 / 3,
                       [(K_CAR, 1.0)], 603)
show("N.ar: pyridine ring deformation 6a", 603, k, g, "   <- row X-N.ar-X")
K_NAR = round(k * DEG2, 3)

# Nitro O-N-O: nitromethane's NO2 deformation (scissor), 657 cm-1 (Raman of the liquid), at the rows' N-O 1.22,
# C-N 1.489 A, O-N-O 125 degrees. S = O-N-O; with the NO2 rock held each C-N-O (the aromatic-nitrogen row above)
# closes by 1/2.
x, m = flat_centre(MN, [(MO, 1.22, 0.0), (MO, 1.22, 125.0), (MC, 1.489, 125.0 + 235.0 / 2)])
k, g = shared_constant(x, m, lambda x: angle(x, 1, 0, 2), 1, [(K_NAR, 0.5)], 657)
show("O.co2-N.ar-O.co2: nitromethane NO2 scissor", 657, k, g, "   <- row O-N-O (nitro)")

# Carboxylate O-C-O: the formate ion's O-C-O deformation nu3, 760 cm-1 (aqueous; Ito and Bernstein, Can. J. Chem.
# 34 (1956) 170), at the rows' C-O 1.26, C-H 1.08 A (the carboxylate carbon is typed aromatic), O-C-O 125
# degrees. S = O-C-O; with the C-H rock held each O-C-H (the aromatic row) closes by 1/2.
x, m = flat_centre(MC, [(MO, 1.26, 0.0), (MO, 1.26, 125.0), (MH, 1.08, 125.0 + 235.0 / 2)])
k, g = shared_constant(x, m, lambda x: angle(x, 1, 0, 2), 1, [(K_CAR, 0.5)], 760)
show("O.co2-C.ar-O.co2: formate O-C-O deformation", 760, k, g, "   <- row O-C-O (carboxylate)")


def tetrahedral_row(name, r, m_centre, e_band, t2_band, row):
    """XH4 with bonds r: the mean over the five bending modes (two e, three t2) of their constants."""
    v = [np.array(p, float) / math.sqrt(3) * r for p in ((1, 1, 1), (1, -1, -1), (-1, 1, -1), (-1, -1, 1))]
    x = np.array([np.zeros(3)] + v)
    m = [m_centre, MH, MH, MH, MH]
    t = {(i, j): (lambda x, i=i, j=j: angle(x, i, 0, j)) for i in range(1, 5) for j in range(i + 1, 5)}
    e = lambda x: (2 * t[1, 2](x) - t[1, 3](x) - t[1, 4](x) - t[2, 3](x) - t[2, 4](x) + 2 * t[3, 4](x)) / math.sqrt(12)
    f2 = lambda x: (t[1, 2](x) - t[3, 4](x)) / math.sqrt(2)
    ke, ge = constant(x, m, e, 1, e_band)
    kt, gt = constant(x, m, f2, 1, t2_band)
    # Checks of the numerical G against the closed forms: the centre stays put in e; in t2 it moves by 4/sqrt2
    # times the shift of a bisector's end.
    assert abs(ge - 3 / (MH * r * r)) < 1e-6 * ge and abs(gt - (2 / MH + 16 / (3 * m_centre)) / (r * r)) < 1e-6 * gt
    show(f"  {name} deformation (e)", e_band, ke, ge)
    show(f"  {name} deformation (t2)", t2_band, kt, gt)
    show(f"{row.split()[0]}: {name}, the mean (2 e + 3 t2) / 5", f"{e_band}, {t2_band}", (2 * ke + 3 * kt) / 5,
         float("nan"), "   <- row " + row.split()[1])


# Ammonium nitrogen, X-N.4-X: the ammonium ion's nu2 (e) 1680 and nu4 (t2) 1400 cm-1 (its salts and solutions:
# Nakamoto, Infrared and Raman Spectra of Inorganic and Coordination Compounds), at the published X-H row's 1.008
# A and 109.47 degrees. The six angles are the row's; the e and t2 coordinates are normalised and free of the
# tetrahedron's redundancy (sum 1). The row takes the mean over the five modes, as ammonia's row takes its three.
tetrahedral_row("ammonium ion", 1.008, MN, 1680, 1400, "N.4 X-N.4-X")

print()
print("Out-of-plane constant (k in kcal/mol/rad^2 of psi; the program stores kJ/mol/rad^2)")


def oop_constant(x, masses, centre, bonded, wavenumber):
    p = bonded
    psis = [(lambda x, k=k: out_of_plane(x, centre, p[k], p[(k + 1) % 3], p[(k + 2) % 3])) for k in range(3)]
    lift = np.zeros_like(x)  # any out-of-plane motion: here the third partner lifted from the plane
    lift[p[2]] = unit(np.cross(x[p[0]] - x[centre], x[p[1]] - x[centre]))
    rates = [float((s_vectors(f, x) * lift).sum()) for f in psis]
    return constant(x, masses, psis[0], sum((r / rates[0]) ** 2 for r in rates), wavenumber)


# Formaldehyde at the rows' C=O 1.22, C-H 1.09 A and angles 120: its b1 wag nu4, 1167 cm-1.
s120, c120 = math.sin(math.radians(120)), math.cos(math.radians(120))
xf = np.array([[0, 0, 0], [0, 0, 1.22], [1.09 * s120, 0, 1.09 * c120], [-1.09 * s120, 0, 1.09 * c120]])
k, g = oop_constant(xf, [MC, MO, MH, MH], 0, [1, 2, 3], 1167)
print(f"{'formaldehyde b1 wag':46s} {1167:>9} cm-1  G {g:6.3f}  k = {k:.2f} kcal/mol/rad^2 = {k * 4.184:.1f} "
      "kJ/mol/rad^2   <- the out-of-plane constant")
# For comparison, ethene's CH2 wag (b1u, 949 cm-1) with the far CH2 as one mass, and benzene's C-H wag (a2u,
# 673 cm-1), each at one centre alone and without the torsions they also move.
xe = np.array([[0, 0, 0], [0, 0, 1.335], [1.09 * s120, 0, 1.09 * c120], [-1.09 * s120, 0, 1.09 * c120]])
k, g = oop_constant(xe, [MC, MC + 2 * MH, MH, MH], 0, [1, 2, 3], 949)
print(f"{'  (comparison) ethene b1u wag, one centre':46s} {949:>9} cm-1  G {g:6.3f}  k = {k:.2f} kcal/mol/rad^2")
x, m = benzene()
k, g = oop_constant(x, m, 0, [1, 5, 6], 673)
print(f"{'  (comparison) benzene a2u wag, one centre':46s} {673:>9} cm-1  G {g:6.3f}  k = {k:.2f} kcal/mol/rad^2")

# Check by another route: the mass-weighted Hessian of formaldehyde's three out-of-plane terms alone (E = k sum
# psi^2, so a force constant of 2k) has one non-zero root, at sqrt2 times the wag's 1167 cm-1.
k_oop = oop_constant(xf, [MC, MO, MH, MH], 0, [1, 2, 3], 1167)[0] / KCAL_PER_RAD2  # s^-2 amu
psis = [(lambda x, k=k: out_of_plane(x, 0, [1, 2, 3][k], [1, 2, 3][(k + 1) % 3], [1, 2, 3][(k + 2) % 3]))
        for k in range(3)]
energy = lambda flat: k_oop * sum(f(flat.reshape(4, 3)) ** 2 for f in psis)
h, n = 1e-4, 12
hessian = np.zeros((n, n))
for i in range(n):
    for j in range(n):
        def shifted(di, dj):
            y = xf.flatten().astype(float)
            y[i] += di
            y[j] += dj
            return energy(y)
        hessian[i, j] = (shifted(h, h) - shifted(h, -h) - shifted(-h, h) + shifted(-h, -h)) / (4 * h * h)
w = 1 / np.sqrt(np.repeat([MC, MO, MH, MH], 3))
roots = np.linalg.eigvalsh(hessian * np.outer(w, w))
wavenumber = math.sqrt(max(roots)) / (2 * math.pi * C)
assert abs(wavenumber / math.sqrt(2) - 1167) < 1, wavenumber
print(f"  check: the terms' own Hessian puts formaldehyde's wag at {wavenumber:.0f} cm-1 = sqrt2 x "
      f"{wavenumber / math.sqrt(2):.0f}")

print()
print("Bending constants at two-bonded oxygens (k in kcal/mol/deg^2)")


def bent_pair(m1, r1, m2, r2, theta_deg, m_centre=MO):
    """Two partners at a two-bonded centre: the centre at the origin, the bonds in the xy plane."""
    t = math.radians(theta_deg)
    x = np.array([[0.0, 0.0, 0.0], [r1, 0.0, 0.0], [r2 * math.cos(t), r2 * math.sin(t), 0.0]])
    return x, [m_centre, m1, m2]


# C-O-H at an oxygen bonded to an sp2 or aromatic carbon (acids, phenols): methanol's O-H bend nu6 (a'), 1345 cm-1
# (gas; Shimanouchi 1972), at the rows' C-O 1.43, O-H 0.96 A and the sp3 oxygen's 104.5 degrees. The centre's one
# angle is the mode's coordinate (sum 1); the methyl's angles are held.
x, m = bent_pair(MC, 1.43, MH, 0.96, 104.5)
k, g = constant(x, m, lambda x: angle(x, 1, 0, 2), 1, 1345)
show("O.3: methanol C-O-H bend", 1345, k, g, "   <- rows C(=O)-O-H, C.ar-O-H")
# C-O-C at an oxygen bonded to an sp2 or aromatic carbon (esters, enol ethers, anisoles, furan): dimethyl ether's
# C-O-C deformation nu7 (a1), 418 cm-1 (gas; Shimanouchi 1972), at the rows' C-O 1.43 A and 104.5 degrees (sum 1).
x, m = bent_pair(MC, 1.43, MC, 1.43, 104.5)
k, g = constant(x, m, lambda x: angle(x, 1, 0, 2), 1, 418)
show("O.3: dimethyl ether C-O-C deformation", 418, k, g, "   <- rows C.2-O-X, C.ar-O-X, C.ar-O-C.ar")
