#!/usr/bin/env python3
"""Bond-stretch constants of the molecular-mechanics tables from textbook stretching wavenumbers.

k = mu omega^2 of the two atoms' reduced mass (a diatomic view of the bond), in kcal/mol/A^2, the unit of the
table rows (src/mm/forcefield/main_tables.cpp). Run it and copy the figures into the rows it names. Only bonds with
a stretching band of their own in the correlation tables, or a fundamental of a named molecule, are listed; for a
group of two like bonds (nitro, carboxylate, sulfone) the antisymmetric band stands for the bond. A bond whose
stretch the tables give only as part of a mixed band (C-C single bonds between unlike carbons, amide C-N, the C-O
of furan, the C-S of thiophene and thioanisole, C=S) has no constant here and keeps the default.
"""
import math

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

for name, a, b, wavenumber in BONDS:
    mu = MASS[a] * MASS[b] / (MASS[a] + MASS[b]) * AMU
    k = 4 * math.pi ** 2 * (C * wavenumber) ** 2 * mu  # N/m
    print(f"{name:24s} {wavenumber:5d} cm-1  k = {k * 1e-20 * 6.02214e23 / 4184:7.1f} kcal/mol/A^2")

# water's bending constant, 0.70 aJ/rad^2, per square degree
print("H-O-H bend", round(0.70 * 602.214 / 4.184 / (180 / math.pi) ** 2, 4), "kcal/mol/deg^2")
