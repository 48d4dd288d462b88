#!/usr/bin/python3
"""Independent values for the tests of the extended-Hueckel engine, by numerical integration in NumPy and SciPy.

    /usr/bin/python3 scripts/eht_judge.py overlaps > tests/fixtures/eht/overlaps.txt
    /usr/bin/python3 scripts/eht_judge.py molecules > tests/fixtures/eht/molecules.txt
    /usr/bin/python3 scripts/eht_judge.py fragments > tests/fixtures/eht/fragments.txt

Orbitals are normalised Slater functions N r^(n-1) exp(-zeta r) times real harmonics: the polynomials s; x, y, z;
x2-y2, 3z2-r2, xy, xz, yz; z(5z2-3r2), x(5z2-r2), y(5z2-r2), xyz, z(x2-y2), x(x2-3y2), y(3x2-y2), each scaled by the
positive constant that normalises it on the unit sphere (found here by quadrature). Two-centre overlaps are integrated
in prolate spheroidal coordinates around the two centres (Gauss-Laguerre in xi, Gauss-Legendre in eta, the trapezoid
rule in the azimuth), in a frame about the bond that NumPy picks, so nothing of the engine's rotation tables enters.
The molecules are then solved as a generalized eigenproblem with scipy.linalg.eigh. Fragment orbitals solve the
fragment's own blocks of H and S; a molecular orbital's coefficients on them, the overlap in their basis and the charge
matrix in that basis follow from the definitions by matrix products.
"""
import math
import sys

import numpy as np
from scipy.linalg import eigh
from scipy.special import roots_laguerre, roots_legendre

BOHR = 1.889644746  # bohr per Angstrom, as the engine converts

POLYS = {
    0: [lambda x, y, z: np.ones_like(x)],
    1: [lambda x, y, z: x, lambda x, y, z: y, lambda x, y, z: z],
    2: [lambda x, y, z: x * x - y * y, lambda x, y, z: 3 * z * z - (x * x + y * y + z * z), lambda x, y, z: x * y,
        lambda x, y, z: x * z, lambda x, y, z: y * z],
    3: [lambda x, y, z: z * (5 * z * z - 3 * (x * x + y * y + z * z)),
        lambda x, y, z: x * (5 * z * z - (x * x + y * y + z * z)),
        lambda x, y, z: y * (5 * z * z - (x * x + y * y + z * z)), lambda x, y, z: x * y * z,
        lambda x, y, z: z * (x * x - y * y), lambda x, y, z: x * (x * x - 3 * y * y),
        lambda x, y, z: y * (3 * x * x - y * y)],
}


def sphere_norms():
    t, w = roots_legendre(40)
    phi = np.linspace(0, 2 * math.pi, 64, endpoint=False)
    ct, ph = np.meshgrid(t, phi, indexing="ij")
    st = np.sqrt(1 - ct * ct)
    x, y, z = st * np.cos(ph), st * np.sin(ph), ct
    weight = np.outer(w, np.full(64, 2 * math.pi / 64))
    return {l: [1 / math.sqrt(np.sum(p(x, y, z) ** 2 * weight)) for p in POLYS[l]] for l in POLYS}


NORMS = sphere_norms()


def radial_norm(n, zeta):
    return (2 * zeta) ** n * math.sqrt(2 * zeta / math.factorial(2 * n))


def normalise(n, z1, z2, c1, c2):
    """Coefficients of c1 phi(z1) + c2 phi(z2) scaled to unit norm, by radial quadrature."""
    if c2 == 0:
        return c1, c2
    r, w = roots_laguerre(80)
    scale = 4.0
    rr = r / scale
    f = (c1 * radial_norm(n, z1) * np.exp(-z1 * rr) + c2 * radial_norm(n, z2) * np.exp(-z2 * rr)) * rr ** (n - 1)
    norm = math.sqrt(np.sum(w * np.exp(r) * f * f * rr * rr) / scale)
    return c1 / norm, c2 / norm


def frame(axis):
    e = axis / np.linalg.norm(axis)
    q, _ = np.linalg.qr(np.column_stack([e, [0.3, 0.5, 0.7], [0.9, -0.2, 0.1]]))
    return e, q[:, 1], q[:, 2]


def overlap_block(shell_a, shell_b, a, b):
    """<shell_a on centre a | shell_b on centre b>, positions in bohr; shell = (l, n, [(zeta, coefficient), ...])."""
    la, na, prims_a = shell_a
    lb, nb, prims_b = shell_b
    d = b - a
    big_r = np.linalg.norm(d)
    e, e1, e2 = frame(d)
    xi_t, xi_w = roots_laguerre(70)
    eta, eta_w = roots_legendre(70)
    nphi = 48
    phi = np.linspace(0, 2 * math.pi, nphi, endpoint=False)
    block = np.zeros((2 * la + 1, 2 * lb + 1))
    for za, ca in prims_a:
        for zb, cb in prims_b:
            alpha = big_r / 2 * (za + zb)
            beta = big_r / 2 * (za - zb)
            xi = 1 + xi_t / alpha
            X, H, P = np.meshgrid(xi, eta, phi, indexing="ij")
            W = np.einsum("i,j,k->ijk", xi_w / alpha * math.exp(-alpha), eta_w * np.exp(-beta * eta),
                          np.full(nphi, 2 * math.pi / nphi))
            W = W * (big_r / 2) ** 3 * (X * X - H * H)
            rho = big_r / 2 * np.sqrt(np.maximum((X * X - 1) * (1 - H * H), 0))
            along = big_r / 2 * X * H
            mid = (a + b) / 2
            pts = [mid[k] + along * e[k] + rho * (np.cos(P) * e1[k] + np.sin(P) * e2[k]) for k in range(3)]
            va = [pts[k] - a[k] for k in range(3)]
            vb = [pts[k] - b[k] for k in range(3)]
            ra = big_r / 2 * (X + H)
            rb = big_r / 2 * (X - H)
            fa = ca * radial_norm(na, za) * ra ** (na - 1 - la)
            fb = cb * radial_norm(nb, zb) * rb ** (nb - 1 - lb)
            for mu, pa in enumerate(POLYS[la]):
                ga = fa * NORMS[la][mu] * pa(*va)
                for nu, pb in enumerate(POLYS[lb]):
                    block[mu, nu] += np.sum(W * ga * fb * NORMS[lb][nu] * pb(*vb))
    return block


# Shells of the overlap table: l -> (n, [(zeta, coefficient)...]) with coefficients as published (normalised here).
DOUBLE = {0: (2, [(1.625, 1.0)]), 1: (2, [(1.45, 1.0)]), 2: (3, [(5.35, 0.5505), (2.0, 0.6260)]),
          3: (5, [(4.943, 0.7844), (2.106, 0.3908)])}
SINGLE = {0: (1, [(1.3, 1.0)]), 1: (3, [(1.383, 1.0)]), 2: (4, [(1.9, 1.0)]), 3: (4, [(2.2, 1.0)])}


def shell(table, l):
    n, prims = table[l]
    if len(prims) == 2:
        c1, c2 = normalise(n, prims[0][0], prims[1][0], prims[0][1], prims[1][1])
        prims = [(prims[0][0], c1), (prims[1][0], c2)]
    return (l, n, prims)


def describe(s):
    l, n, prims = s
    z = [p[0] for p in prims] + [0.0] * (2 - len(prims))
    c = [p[1] for p in prims] + [0.0] * (2 - len(prims))
    return f"{l} {n} {z[0]!r} {z[1]!r} {c[0]!r} {c[1]!r}"


def overlaps():
    print("# Overlap blocks <row shell on P | column shell on Q>, written by scripts/eht_judge.py overlaps.")
    print("# case: l n zeta1 zeta2 c1 c2 (row), the same (column), d = P - Q in Angstrom; then the block row by row.")
    skew = np.array([0.9, -1.3, 1.7])
    cases = [(DOUBLE, la, DOUBLE, lb, skew) for la in range(4) for lb in range(4)]
    cases += [(SINGLE, la, SINGLE, lb, np.array([-1.1, 0.4, -0.8])) for la in range(4) for lb in range(4)]
    cases += [(DOUBLE, 2, DOUBLE, 2, np.array([0.0, 0.0, -2.1])), (DOUBLE, 3, DOUBLE, 3, np.array([0.0, 0.0, 2.4]))]
    for ta, la, tb, lb, d in cases:
        sa, sb = shell(ta, la), shell(tb, lb)
        block = overlap_block(sa, sb, d * BOHR, np.zeros(3))
        print("case", describe(sa), describe(sb), " ".join(repr(float(v)) for v in d))
        for row in block:
            print(" ".join(f"{v:.12e}" for v in row))


# Molecules: atoms with s and p shells only, the standard H and C values.
PARAMS = {"H": [(0, 1, 1.3, -13.6)], "C": [(0, 2, 1.625, -21.4), (1, 2, 1.625, -11.4)]}
VALENCE = {"H": 1, "C": 4}


def matrices(atoms, k=1.75):
    orbitals = []  # (atom index, l, m, n, zeta, hii)
    for i, (sym, _) in enumerate(atoms):
        for l, n, z, hii in PARAMS[sym]:
            for m in range(2 * l + 1):
                orbitals.append((i, l, m, n, z, hii))
    size = len(orbitals)
    s = np.eye(size)
    for p in range(size):
        for q in range(p):
            ip, lp, mp, np_, zp, _ = orbitals[p]
            iq, lq, mq, nq, zq, _ = orbitals[q]
            if ip == iq:
                continue
            a = np.array(atoms[ip][1]) * BOHR
            b = np.array(atoms[iq][1]) * BOHR
            block = overlap_block((lp, np_, [(zp, 1.0)]), (lq, nq, [(zq, 1.0)]), a, b)
            s[p, q] = s[q, p] = block[mp, mq]
    h = np.zeros((size, size))
    for p in range(size):
        for q in range(size):
            hi, hj = orbitals[p][5], orbitals[q][5]
            if p == q:
                h[p, p] = hi
                continue
            dd = (hi - hj) / (hi + hj)
            h[p, q] = ((dd * dd + k) + (1 - k) * dd ** 4) * 0.5 * (hi + hj) * s[p, q]
    return orbitals, s, h


def solve(atoms, k=1.75):
    orbitals, s, h = matrices(atoms, k)
    size = len(orbitals)
    energies, vectors = eigh(h, s)
    electrons = sum(VALENCE[sym] for sym, _ in atoms)
    occ = np.zeros(size)
    occ[: electrons // 2] = 2
    density = vectors @ np.diag(occ) @ vectors.T
    gross = np.sum(density * s, axis=1)
    charges = [VALENCE[sym] - sum(gross[j] for j, o in enumerate(orbitals) if o[0] == i)
               for i, (sym, _) in enumerate(atoms)]
    return energies, charges


def methane():
    d = 1.10 / math.sqrt(3)
    return [("C", (0, 0, 0)), ("H", (d, d, d)), ("H", (-d, -d, d)), ("H", (-d, d, -d)), ("H", (d, -d, -d))]


def benzene():
    atoms = []
    for i in range(6):
        a = math.radians(60 * i)
        atoms.append(("C", (1.40 * math.cos(a), 1.40 * math.sin(a), 0)))
    for i in range(6):
        a = math.radians(60 * i)
        atoms.append(("H", (2.50 * math.cos(a), 2.50 * math.sin(a), 0)))
    return atoms


def molecules():
    print("# Levels (eV) and Mulliken charges, weighted formula, K 1.75; written by scripts/eht_judge.py molecules.")
    for name, atoms in (("methane", methane()), ("benzene", benzene())):
        energies, charges = solve(atoms)
        print(name, "levels", " ".join(f"{e:.9f}" for e in energies))
        print(name, "charges", " ".join(f"{c:.9f}" for c in charges))


# An ethylene bent and twisted out of every symmetry, so that no level of it or of its CH2 halves is degenerate.
ETHYLENE = [("C", (0, 0, 0)), ("C", (1.34, 0.05, 0.02)), ("H", (-0.55, 0.93, 0.1)), ("H", (-0.6, -0.9, -0.05)),
            ("H", (1.9, 0.95, -0.08)), ("H", (1.88, -0.92, 0.12))]
ETHYLENE_FRAGMENTS = [[0, 2, 3], [1, 4, 5]]


def fragments():
    print("# Fragment orbitals of a distorted ethylene in two CH2 fragments (atoms 1,3,4 and 2,5,6): each fragment's")
    print("# levels, then for every molecular orbital its charge matrix over the fragment orbitals; written by")
    print("# scripts/eht_judge.py fragments.")
    orbitals, s, h = matrices(ETHYLENE)
    size = len(orbitals)
    basis = np.zeros((size, size))  # column b: fragment orbital b on the molecule's orbitals
    column = 0
    levels = []
    for members in ETHYLENE_FRAGMENTS:
        local = [j for a in members for j, o in enumerate(orbitals) if o[0] == a]
        e, c = eigh(h[np.ix_(local, local)], s[np.ix_(local, local)])
        levels.extend(e)
        for b in range(len(local)):
            basis[local, column + b] = c[:, b]
        column += len(local)
    energies, vectors = eigh(h, s)
    overlap = basis.T @ s @ basis
    # A molecular orbital's coefficients on the fragment orbitals, which span the molecule's orbitals.
    coefficients = np.linalg.solve(basis, vectors)
    print("ethylene fragment_levels", " ".join(f"{v:.9f}" for v in levels))
    for k in range(size):
        d = coefficients[:, k]
        print("ethylene charge_row", k + 1, " ".join(f"{v:.9f}" for v in d * (overlap @ d)))


if __name__ == "__main__":
    {"overlaps": overlaps, "molecules": molecules, "fragments": fragments}[sys.argv[1]]()
