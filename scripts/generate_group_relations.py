#!/usr/bin/python3
"""Writes data/space_group_relations.inc, the default relation file, from gemmi (operations) and spglib (types).

For every group G in its first setting:
  a) the maximal subgroups of the point group, one per conjugacy class, each typed by spglib on three generic
     orbits of the subgroup in G's cell;
  b), c) the G-invariant sublattices T' of T with T/T' irreducible over F_2 or F_3 (and those of index 5), the
     complements of T/T' in G/T' (one per class under T/T' and per type), b) when T' holds G's conventional
     cell, else c) with the cell of the subgroup as the note;
  d) the isomorphic ones of b) and c), lowest index;
  e), f) the inverses of a) and of b) + c).
The legend and the blocks of 229, 166, 3, 2 and 1 are written out as the file format fixes them, and the blocks
made for those five are compared with them; scripts/check_group_relations.py judges the whole file.
Integer arithmetic throughout: translations in 1/24 of the primitive cell of T, reduced modulo 24p.
"""
import itertools
import multiprocessing
import random
import re
import sys
from fractions import Fraction
from pathlib import Path

import gemmi
import numpy as np
import spglib

DATA = Path(__file__).resolve().parent.parent / "data"
DEN = 24

LEGEND = [
    "2x=(2a=a,2b=b,2c=c)", "3x=(3a=a,3b=b,3c=c)", "x2=(a=2a,b=2b,c=2c)", "x3=(a=3a,b=3b,c=3c)",
    "x5=(a=5a,b=5b,c=5c)", "ab2=(a=2a,b=2b)", "ab3=(a=3a,b=3b)", "a2=(a=2a)", "a3=(a=3a)", "2a=(2a=a)",
    "b2=(b=2b)", "b3=(b=3b)", "2b=(2b=b)", "c2=(c=2c)", "c3=(c=3c)", "2c=(2c=c)",
    "xx1=(c=2c or a=2a or (a=a+c,c=-a+c))", "xx2=(c=3c or (a=3a,c=-a+c) or (a=3a,c=a+c))",
    "xx3=(c=2c or (a=a+2c,c=2c))", "xx4=(a=2a or (a=2a,c=2a+c))", "xx5=(a=3a or b=3b)",
    "xx6=(a=3a or b=3b or c=3c)", "xx7=(a=2a or b=2b or c=2c)", "xx8=(a=3a or (a=3a,c=-a+c) or (a=3a,c=a+c))",
    "xx9=(a=2a or (a=2a,c=2a+c))", "xx10=(c=2c or (a=a+2c,c=2c))", "xx11=(c=2c or a=2a or (a=a+c,c=-a+c))",
    "xx12=(a=2a or b=2b)", "xx13=((a=a+2b,b=-2a+b) or (a=a-2b,b=2a+b))", "xx14=(a=a-b,b=b-c,c=a+b+c)",
    "xx15=(a=a+2b+2c,b=2a+b+2c,c=2a+2b+c)", "xx16=(a=-a+b+c,b=a-b+c,c=a+b-c)",
    "xx17=(2a=-a+b+c,2b=a-b+c,2c=a+b-c)", "xx18=(3a=2a-b-c,3b=-a+2b-c,3c=a+b+c)", "xx19=(a=-a,b=-b,c=2c)",
    "xx20=(3a=2a+b,3b=a-b,3c=c)", "xx21=(a=a-b,b=a+2b,c=3c)", "xx22=(a=2a+b,b=-+b,c=3c)"]

GIVEN = {
    229: ["a)139,166,204,211,217;", "b)221,222,223,224;", "c);", "d)229(x3);", "e);", "f)221(2x);"],
    166: ["a)155,148,160,12;", "b)164;", "c)167(a=-a,b=-b,c=2c);", "d)166(a=-a,b=-b,c=2c),166(a=-2a,b=-2b);",
          "e)221,224,225,227,229;", "f)162(3a=2a+b,3b=-a+b,3c=c);"],
    3: ["a)1;", "b);", "c)4(b2),5(ab2),5(bc2),5(x2);", "d)3(b2),3(c=2c or a=2a or (a=a+c,c=-a+c));",
        "e)10,13,16,17,18,21,25,27,28,30,32,34,35,37,75,77,81,168,171,172;", "f)5,5,5;"],
    2: ["a)1;", "b);", "c);", "d)2(a=2a or b=2b or c=2c or (b=b+c,c=-b+c) or (a=a-c,c=a+c) or (a=a+b,b=-a+b) "
        "or (a=b+c,b=a+c,c=a+b));", "e)10,11,12,13,14,15,147,148;", "f);"],
    1: ["a);", "b);", "c);", "d)1(a=2a or b=2b or c=2c or (b=b+c,c=-b+c) or (a=a-c,c=a+c) or (a=a+b,b=-a+b) "
        "or (a=b+c,b=a+c,c=a+b));", "e)2,3,4,5,6,7,8,9,143,144,145,146;", "f);"]}

# Generic cells of each system, conventional axes (hexagonal axes for the trigonal groups).
CELLS = [(1, (5.1, 6.2, 7.3, 81, 86, 97)), (3, (5.1, 6.2, 7.3, 90, 101, 90)), (16, (5.1, 6.2, 7.3, 90, 90, 90)),
         (75, (5.1, 5.1, 7.3, 90, 90, 90)), (143, (5.1, 5.1, 7.3, 90, 90, 120)), (195, (5.1, 5.1, 5.1, 90, 90, 90))]


# Index 5 gives the enantiomorphs of P6_1 and P6_5 (c' = 5c); no other group has a maximal subgroup of another
# type whose index is a power of a prime above 3.
SUBLATTICES = ((2, (0, 1, 2)), (3, (0, 1, 2)), (5, (2,)))
ISOMORPHIC_PRIMES = (2, 3)  # d) lists the lowest index among these
ENANTIOMORPHS = {a: b for x, y in [(76, 78), (91, 95), (92, 96), (144, 145), (151, 153), (152, 154), (169, 170),
                                    (171, 172), (178, 179), (180, 181), (212, 213)] for a, b in ((x, y), (y, x))}


def cell_matrix(number):
    params = [c for first, c in CELLS if number >= first][-1]
    return np.array(gemmi.UnitCell(*params).orth.mat.tolist()).T  # rows a, b, c in Å


def echelon(rows):
    """Integer row echelon basis of the lattice spanned by `rows` (3 rows for a full-rank lattice)."""
    rows = [list(map(int, r)) for r in rows]
    basis = []
    for col in range(3):
        live = [r for r in rows if r[col] != 0]
        rest = [r for r in rows if r[col] == 0]
        while len(live) > 1:
            live.sort(key=lambda r: abs(r[col]))
            pivot = live[0]
            reduced = [pivot]
            for r in live[1:]:
                q = r[col] // pivot[col]
                r = [x - q * y for x, y in zip(r, pivot)]
                (reduced if r[col] != 0 else rest).append(r)
            live = reduced
        if live:
            basis.append(live[0])
        rows = rest
    return basis


class Group:
    def __init__(self, number):
        self.number = number
        ops = gemmi.find_spacegroup_by_number(number).operations()
        conv = [24 * np.eye(3, dtype=int)[i] for i in range(3)] + [np.array(c) for c in ops.cen_ops]
        self.basis = np.array(echelon(conv)).T  # columns: primitive basis of T, in 1/24 conventional units
        self.binv = np.rint(np.linalg.inv(self.basis / DEN)).astype(int)  # conventional -> primitive
        assert np.allclose(self.binv @ (self.basis / DEN), np.eye(3))
        self.rots, self.trans = [], []
        for op in ops.sym_ops:
            rot = np.array(op.rot) // op.DEN
            prim = np.rint(self.binv @ rot @ (self.basis / DEN)).astype(int)
            self.rots.append(prim)
            self.trans.append((self.binv @ np.array(op.tran)) % DEN)
        self.keys = [r.tobytes() for r in self.rots]
        self.index = {k: i for i, k in enumerate(self.keys)}
        n = len(self.rots)
        self.table = [[self.index[(self.rots[i] @ self.rots[j]).tobytes()] for j in range(n)] for i in range(n)]
        self.identity = self.index[np.eye(3, dtype=int).tobytes()]
        self.inverse = [row.index(self.identity) for row in self.table]

    def closure(self, elements):
        found = {self.identity} | set(elements)
        todo = list(found)
        while todo:
            i = todo.pop()
            for j in list(found):
                for k in (self.table[i][j], self.table[j][i]):
                    if k not in found:
                        found.add(k)
                        todo.append(k)
        return frozenset(found)

    def subgroups(self):
        every = {frozenset([self.identity])}
        todo = list(every)
        while todo:
            h = todo.pop()
            for g in range(len(self.rots)):
                if g not in h:
                    s = self.closure(h | {g})
                    if s not in every:
                        every.add(s)
                        todo.append(s)
        return every

    def maximal_point_subgroups(self):
        whole = frozenset(range(len(self.rots)))
        proper = [h for h in self.subgroups() if h != whole]
        maximal = [h for h in proper if not any(h < k for k in proper)]
        classes = []
        for h in maximal:
            if not any(self.conjugate(h, k) for k in classes):
                classes.append(h)
        return classes

    def conjugate(self, h, k):
        if len(h) != len(k):
            return False
        return any(frozenset(self.table[self.table[g][x]][self.inverse[g]] for x in h) == k
                   for g in range(len(self.rots)))

    def conventional(self, rot, tran):
        """A primitive-cell operation (tran in 1/24) as a conventional rotation and fractional translation."""
        b = self.basis / DEN
        return np.rint(b @ rot @ self.binv).astype(int), b @ (np.array(tran) / DEN)


def spglib_type(group, ops, lattice):
    """Type of the group of conventional operations `ops` whose translations are the primitive-cell lattice
    `lattice` (columns, 1/24 primitive units): spglib on three generic orbits. Returns number and new basis."""
    cell_frac = (group.basis / DEN) @ (lattice / DEN)  # columns: basis of T' in G's conventional fractions
    rows = cell_frac.T @ cell_matrix(group.number)
    to_cell = np.linalg.inv(cell_frac)
    rng = random.Random(group.number)
    positions, numbers = [], []
    for species in (1, 2, 3):
        x0 = np.array([rng.random() for _ in range(3)])
        images = []
        for rot, tran in ops:
            y = (to_cell @ (rot @ x0 + tran)) % 1.0
            if not any(np.allclose(((y - z + 0.5) % 1.0) - 0.5, 0, atol=1e-6) for z in images):
                images.append(y)
        positions += images
        numbers += [species] * len(images)
    data = spglib.get_symmetry_dataset((rows, positions, numbers), symprec=1e-4)
    std = cell_frac @ np.linalg.inv(data["transformation_matrix"])
    return data["number"], std


def t_subgroups(group):
    full = (np.eye(3, dtype=int) * DEN)
    entries = []
    for h in group.maximal_point_subgroups():
        ops = [group.conventional(group.rots[i], group.trans[i]) for i in sorted(h)]
        number, _ = spglib_type(group, ops, full)
        entries.append((number, len(group.rots) // len(h)))
    return entries


def vectors(p):
    return [np.array(v) for v in itertools.product(range(p), repeat=3)]


def span(p, basis):
    out = {(0, 0, 0)}
    for coeffs in itertools.product(range(p), repeat=len(basis)):
        out.add(tuple(int(x) for x in sum((c * b for c, b in zip(coeffs, basis)), np.zeros(3, dtype=int)) % p))
    return frozenset(out)


def invariant_sublattices(group, p, dims=(0, 1, 2)):
    """Maximal proper G-invariant subspaces W of T/pT of the given dimensions, as sets of vectors mod p."""
    if dims == (2,):  # planes: the kernels of the functionals that every rotation maps onto a multiple of themselves
        planes = set()
        for f in vectors(p):
            if f.any() and all(any(((f @ r - k * f) % p == 0).all() for k in range(1, p)) for r in group.rots):
                planes.add(frozenset(tuple(int(x) for x in v) for v in vectors(p) if (f @ v) % p == 0))
        return list(planes)
    subspaces = set()
    nonzero = [v for v in vectors(p) if v.any()]
    for count in dims:
        for basis in itertools.combinations(nonzero, count):
            w = span(p, basis)
            if len(w) == p ** count:
                subspaces.add(w)
    invariant = [w for w in subspaces
                 if all(tuple(int(x) for x in (r @ np.array(v)) % p) in w for r in group.rots for v in w)]
    return [w for w in invariant if not any(w < k for k in invariant)]


def lattice_of(p, w):
    rows = [p * DEN * e for e in np.eye(3, dtype=int)] + [DEN * np.array(v) for v in w]
    return np.array(echelon(rows)).T


def generators(group):
    gens, found = [], frozenset([group.identity])
    for g in range(len(group.rots)):
        if g not in found:
            gens.append(g)
            found = group.closure(set(gens))
    return gens


def complements(group, p, w):
    """Classes, under T/T', of complements of T/T' in G/T': lists of (rotation index, translation).

    A complement is fixed by the translations of the generators; every element's translation is a linear
    function of those, so all choices are tested at once and kept where every product stays in the set."""
    mod = DEN * p
    quotient = {}
    for v in vectors(p):
        quotient.setdefault(frozenset(tuple(int(x) for x in (v + np.array(u)) % p) for u in w), v)
    reps = np.array(list(quotient.values()), dtype=int).reshape(-1, 3)
    in_w = np.zeros(p ** 3, dtype=bool)
    for v in w:
        in_w[(v[0] * p + v[1]) * p + v[2]] = True
    gens = generators(group)
    n, rots = len(group.rots), np.array(group.rots)
    # Words: every element as a product of generators, and its translation as sum_g M[x, g] tau_g.
    mats = np.zeros((n, max(len(gens), 1), 3, 3), dtype=int)
    edges, order, known = [], [group.identity], {group.identity}
    for x in order:
        for gi, g in enumerate(gens):
            y = group.table[x][g]
            edges.append((x, gi, y))
            if y not in known:
                known.add(y)
                order.append(y)
                mats[y] = mats[x]
                mats[y, gi] += rots[x]
    combos = np.array(list(itertools.product(range(len(reps)), repeat=len(gens))), dtype=int)
    combos = combos.reshape(len(combos), len(gens))
    taus = np.array([group.trans[g] for g in gens], dtype=int).reshape(-1, 3)[None] + DEN * reps[combos]
    elements = np.einsum("xgij,cgj->cxi", mats[:, :len(gens)], taus) if gens else np.zeros((1, n, 3), int)

    def member(d):
        whole = (d % DEN == 0).all(axis=-1)
        q = (d // DEN) % p
        return whole & in_w[(q[..., 0] * p + q[..., 1]) * p + q[..., 2]]

    ok = np.ones(len(combos), dtype=bool)
    for x, gi, y in edges:
        d = elements[:, y] - (np.einsum("ij,cj->ci", rots[x], taus[:, gi]) + elements[:, x])
        ok &= member(d)

    def key(t):
        t = np.array(t) % mod
        q = (t // DEN) % p
        return tuple(int(v) for v in t % DEN), next(i for i, c in enumerate(quotient) if tuple(int(v) for v in q) in c)

    seen, found = set(), []
    for c in np.nonzero(ok)[0]:
        sig = min(tuple(key(taus[c, gi] + DEN * ((np.eye(3, dtype=int) - rots[g]) @ u)) for gi, g in enumerate(gens))
                  for u in reps)
        if sig not in seen:
            seen.add(sig)
            found.append([(x, elements[c, x] % mod) for x in range(n)])
    return found


def format_basis(std):
    """New axes as equations in the old ones, unchanged axes left out; a legend name where one fits."""
    names = "abc"
    eqs = []
    for j in range(3):
        col = [Fraction(x).limit_denominator(12) for x in std[:, j]]
        den = np.lcm.reduce([c.denominator for c in col])
        ints = [int(c * den) for c in col]
        if den == 1 and ints == [int(i == j) for i in range(3)]:
            continue
        terms = ""
        for i, c in enumerate(ints):
            if c:
                sign = "-" if c < 0 else ("+" if terms else "")
                terms += sign + ("" if abs(c) == 1 else str(abs(c))) + names[i]
        eqs.append((j, den, ints, (str(den) if den > 1 else "") + names[j] + "=" + terms))
    diag = [e for e in eqs if e[1] == 1 and all(c == 0 for i, c in enumerate(e[2]) if i != e[0])]
    if eqs and len(diag) == len(eqs) and len({e[2][e[0]] for e in eqs}) == 1 and eqs[0][2][eqs[0][0]] > 1:
        k = eqs[0][2][eqs[0][0]]
        letters = "".join(names[e[0]] for e in eqs)
        return ("x" if letters == "abc" else letters) + str(k)
    text = ",".join(e[3] for e in eqs)
    for line in LEGEND:
        name, body = line.split("=", 1)
        if body == "(" + text + ")" and " or " not in body:
            return name
    return text


def inverse_note(std):
    inv = np.linalg.inv(std)
    names = "abc"
    eqs = []
    for j in range(3):
        col = [Fraction(x).limit_denominator(12) for x in inv[:, j]]
        den = int(np.lcm.reduce([c.denominator for c in col]))
        ints = [int(c * den) for c in col]
        if den == 1 and ints == [int(i == j) for i in range(3)]:
            continue
        eqs.append((j, den, ints))
    if eqs and all(e[2] == [int(i == e[0]) for i in range(3)] for e in eqs) and len({e[1] for e in eqs}) == 1:
        letters = "".join(names[e[0]] for e in eqs)
        return str(eqs[0][1]) + ("x" if letters == "abc" else letters)
    out = []
    for j, den, ints in eqs:
        terms = ""
        for i, c in enumerate(ints):
            if c:
                terms += ("-" if c < 0 else ("+" if terms else "")) + ("" if abs(c) == 1 else str(abs(c))) + names[i]
        out.append((str(den) if den > 1 else "") + names[j] + "=" + terms)
    return ",".join(out)


def diagonal_cell(group, lattice, p):
    """The factors k (1 or p) of the smallest cell diag(k) of G's axes whose axes lie in T'."""
    prim = np.linalg.inv(lattice / DEN)  # primitive 1/24 units -> coordinates on T'
    factors = []
    for j in range(3):
        for k in (1, p):
            y = prim @ (k * DEN * group.binv[:, j] / DEN)
            if np.allclose(y, np.rint(y)):
                factors.append(k)
                break
    return factors


def cell_note(std, factors, inverse):
    """A name of the pattern "bc2" ("2bc" for the supergroup) when the diagonal cell is as large as the subgroup's
    conventional cell, else the subgroup's axes as equations."""
    if round(abs(np.linalg.det(std))) == int(np.prod(factors)) and max(factors) > 1:
        letters = "".join(n for n, k in zip("abc", factors) if k > 1)
        letters = "x" if letters == "abc" else letters
        k = max(factors)
        return f"{k}{letters}" if inverse else f"{letters}{k}"
    return inverse_note(std) if inverse else format_basis(std)


def k_subgroups(group):
    """(line, number, note, index, inverse note) for the maximal klassengleiche subgroups of index p^k, p = 2, 3."""
    out = []
    cell = DEN * group.binv  # columns: G's conventional axes in primitive 1/24 units
    for p, dims in SUBLATTICES:
        for w in invariant_sublattices(group, p, dims):
            lattice = lattice_of(p, w)
            keeps = all(tuple(int(x) for x in (cell[:, j] // DEN) % p) in w for j in range(3))
            types = {}
            for comp in complements(group, p, w):
                ops = [group.conventional(group.rots[i], t) for i, t in comp]
                number, std = spglib_type(group, ops, lattice)
                types.setdefault(number, std)
            index = p ** (3 - round(np.log(len(w)) / np.log(p)))
            for number, std in sorted(types.items()):
                # The tables count the enantiomorphic cubic group of the cell enlarged threefold as isomorphic.
                isomorphic = number == group.number or (index == p ** 3 and ENANTIOMORPHS.get(number) == group.number)
                if isomorphic and p not in ISOMORPHIC_PRIMES:
                    continue
                line = "d" if isomorphic else ("b" if keeps else "c")
                factors = diagonal_cell(group, lattice, p)
                note = "" if line == "b" else cell_note(std, factors, False)
                out.append((line, number, note, index, cell_note(std, factors, True) if line == "c" else ""))
    return out


def block(n, rel):
    a = [str(x) for x, _ in rel[n]["a"]]
    b = sorted({x for l, x, *_ in rel[n]["k"] if l == "b"})
    c = [f"{x}({note})" for l, x, note, *_ in rel[n]["k"] if l == "c"]
    iso = [e for e in rel[n]["k"] if e[0] == "d"]
    low = min((e[3] for e in iso), default=0)
    d = [f"{x}({note})" for l, x, note, index, _ in iso if index == low]
    e = sorted({m for m in rel if any(x == n for x, _ in rel[m]["a"])})
    f = {}
    for m in sorted(rel):
        for l, x, note, _, back in rel[m]["k"]:
            if x == n and l in "bc" and m not in f:
                f[m] = back
    lines = [a, [str(x) for x in b], c, d, [str(x) for x in e], [str(m) + (f"({v})" if v else "") for m, v in f.items()]]
    return [letter + ")" + ",".join(items) + ";" for letter, items in zip("abcdef", lines)]


def relations(n):
    group = Group(n)
    return n, {"a": t_subgroups(group), "k": k_subgroups(group)}


def group_numbers(line):
    """As the program reads a list: every piece between commas that begins with a number."""
    return sorted(int(m) for m in re.findall(r"(?:\)|,)(\d+)", line))


def main():
    with multiprocessing.Pool(2) as pool:
        rel = dict(pool.imap_unordered(relations, range(230, 0, -1)))
    for n, given in GIVEN.items():
        made = block(n, rel)
        if [group_numbers(line) for line in made[:3]] != [group_numbers(line) for line in given[:3]]:
            print(f"group {n}: made {made} given {given}", file=sys.stderr)
    lines = list(LEGEND)
    for n in range(230, 0, -1):
        lines += ["", f"Nr. {n}"] + GIVEN.get(n, block(n, rel))
    assert len(lines) == 1878
    for line in lines:
        assert len(line) <= 199, line
    head = ("// The default relation file: maximal subgroups and minimal supergroups of the 230 space groups.\n"
            "// Written by scripts/generate_group_relations.py (gemmi operations, spglib types); do not edit.\n")
    body = "".join('"' + line.replace("\\", "\\\\").replace('"', '\\"') + '\\n"\n' for line in lines)
    (DATA / "space_group_relations.inc").write_text(head + body)



if __name__ == "__main__":
    main()
