// The built-in rows of the Tripos 5.2 tables, one row a line in the format of the tables ("//" starts a comment).
//
// Atom types, van der Waals rows and charge increments are those of the force field, apart from the types that the
// guide names as this program's and the sign of the two S=O increments, whose rows say why. Of the bond, angle and
// torsion rows only those marked "published" are the force field's own; the others are this program's, each with
// its source beside it: lengths from the table of mean bond lengths in organic molecules of the textbooks or the
// microwave structure of the molecule named, stretch constants from the stretching wavenumber of the infrared
// tables or of the molecule named (k = mu omega^2 of the bond's two atoms, scripts/mm_force_constants.py), angles
// by the centre's hybridisation or as measured in the molecule named, bending constants from a bending fundamental
// of the molecule named or a band of the infrared tables (F = lambda / G of Wilson's G element of the bend, or of
// the symmetry coordinate of the mode with the angle terms it moves, less the share of those terms whose row
// already has its constant, the mode taken alone;
// scripts/mm_force_constants.py), torsion barriers from measured gas-phase rotation barriers spread over the
// torsions about the bond: a term V(1 + cos 3phi) rises by 2V from staggered to eclipsed, and all N torsions about
// the bond eclipse at once, so V = barrier / 2N. Where rows of other torsions
// about the same bond (a published row, or one set from another molecule) already give part of the barrier, the
// row takes what is left, its sign choosing which conformer is lowest. A row set from one molecule serves every
// torsion of its types, and says so.
// A single bond at an aromatic carbon, whose stretch the spectra give only mixed into the ring's modes, takes the
// constant of the same atoms' bond at an sp2 carbon, the aromatic carbon being one (or of the same atoms' bond to an
// aromatic carbon, as long, for the ring C-O and C-N of furan and pyrrole); its row names the bond it shares.
// What a row does beyond its types and values stands in fields after its values, never in its comment:
//   k=default     the row knows its length or angle but no constant: its terms take the constant of a term that no
//                 row covers (500 kcal/mol/A^2, 0.020 kcal/mol/deg^2) and are counted with the defaults;
//   for=H,C       an angle row's wildcards were set for these elements; a term it serves with another element there
//                 borrows it and is counted with the defaults;
//   ring=5        an angle row serves only an angle whose three atoms lie in one five-membered ring (furan's C-O-C,
//                 not diphenyl ether's, of the same types);
//   beside=A      at a three-bonded centre, the angle measured beside the row's own, from its third atom to the
//                 centre's other neighbour (furan's C3-C2-H beside O-C2-H), which the rows' types alone cannot tell
//                 from benzene's C-C-H; that angle keeps the constant of its own row;
//   centre=N      an angle row serves only a centre of N bonds (four-bonded phosphorus apart from the phosphines);
//   first=N       a bond row serves only a bond whose atom of the row's first type has N bonds (the P-C of a
//                 four-bonded phosphorus apart from the phosphines');
//   ring=3        a bond row serves only a bond whose two atoms lie in one three-membered ring, and with
//   apex=T        only one whose ring's third atom is of type T (oxirane's C-C, not cyclopropane's);
//   barrier=like  a torsion row's barrier is the measured one of a like bond, none of the bond's own being at hand:
//                 its terms are named as such.
// A torsion without a measured barrier has no row: it falls to the defaults (no barrier) and is named as such. A
// torsion that needs no barrier of its own has a row of barrier 0 with the reason: about a bond to an sp carbon, or
// about a ring bond of furan, thiophene or pyrrole, whose ring the C-C rows and the out-of-plane terms hold flat.
// Specific rows stand before the wildcard rows (0xFFFF) that would also match them.
#include <string>

#include "mm/forcefield/tripos52_tables.h"

namespace osprey::mm {
namespace {

constexpr const char* kAtomTypes = R"(
0x0100 (-*) :general hydrogen
0x0600 (-*) :general sp3 carbon
0x0601 (=*) :general sp2 carbon
0x0602 (#*) :general sp carbon
0x0602 (=*,=*) :allenic sp carbon
0x0603 (~*,~*) :aromatic sp2 carbon
0x0601 (~O(nA=1),~O(nA=1)) :carboxylate carbon
0x0601 (~N(bC=1),~N(bC=1),-*) :amidinium carbon
0x0604 (~N(nA=3),~N(nA=3),~N(nA=3)) :guanidinium carbon
0x0700 (-*) :general sp3 nitrogen
0x0701 (=*) :general sp2 nitrogen
0x0702 (#*) :general sp nitrogen
0x0703 (~*,~*) :aromatic sp2 nitrogen
0x0704 (-*,-*,-*,-*) :ammonium nitrogen
0x0706 (~C,-*) :planar nitrogen of a five-ring or guanidinium
0x0706 (~N,-*) :planar nitrogen of a five-ring between two ring nitrogens
0x0703 ([~*~*~*~*~*~]) :nitrogen of a six-membered aromatic ring
0x0706 (-C(~*,~*),-*,-*,nA=3) :planar nitrogen on an aromatic ring
0x0706 (-C(=C),-*,-*,nA=3) :planar nitrogen of an enamine
0x0706 (-C(=N),-*,-*,nA=3) :planar nitrogen of an amidine or guanidine
0x0706 (-N(=O),-*,-*,nA=3) :planar nitrogen of a nitrosamine
0x0705 (-C(=O)) :amide nitrogen
0x0705 (-C(=S)) :thioamide nitrogen
0x0701 (=C,-C(=O)) :sp2 nitrogen double-bonded to carbon beside a carbonyl
0x0800 (-*) :general sp3 oxygen
0x0801 (=*) :general sp2 oxygen
0x0802 (~*) :carboxylate or nitro oxygen
0x0800 (~*,~*) :oxygen of an aromatic ring
0x0900 (-*) :general fluorine
0x0F00 (-*) :general sp3 phosphorus
0x1000 (-*) :general sp3 sulphur
0x1001 (=*) :general sp2 sulphur
0x1002 (=O) :sulfoxide sulphur
0x1003 (=O,=O) :sulfone sulphur
0x1000 (~*,~*) :sulphur of an aromatic ring
0x1003 (~O,~O,~O) :sulfonate sulphur
0x1100 (-*) :general chlorine
0x2300 (-*) :general bromine
0x3500 (-*) :general iodine
)";

constexpr const char* kBonds = R"(
0x0602 0x0602 T 1.204 1400.0  // published
0x0600 0x0600 S 1.466 500.0 ring=3 apex=0x0800 k=default  // oxirane's ring C-C 1.466 A (microwave), for every such ring (propylene oxide); the default constant
0x0600 0x0600 S 1.481 500.0 ring=3 apex=0x0700 k=default  // aziridine's ring C-C 1.481 A (microwave), for every such ring; the default constant
0x0600 0x0600 S 1.510 500.0 ring=3 apex=0x0600 k=default  // cyclopropane's C-C 1.510 A (gas electron diffraction), for every such ring; the default constant
0x0600 0x0600 S 1.540 633.6   // published
0x0603 0x0603 C 1.395 1400.0  // published
0x0602 0x0601 S 1.440 1340.0  // published
0x0602 0x0601 D 1.310 1340.0  // published constant; the published 1.440 A is the single bond's: allene 1.308, ketene 1.314 A (microwave)
0x0600 0x0100 S 1.090 686.3   // C(sp3)-H 1.09 A; 2950 cm-1
0x0601 0x0100 S 1.090 733.6   // C(sp2)-H 1.08-1.10 A; 3050 cm-1
0x0603 0x0100 S 1.080 733.6   // aromatic C-H 1.08 A; 3050 cm-1
0x0602 0x0100 S 1.060 858.8   // C(sp)-H 1.06 A; 3300 cm-1
0x0800 0x0100 S 0.960 1071.3  // O-H 0.96 A; 3650 cm-1
0x0700 0x0100 S 1.010 921.8   // N-H 1.01 A; 3400 cm-1
0x0705 0x0100 S 1.010 921.8   // amide N-H 1.01 A; 3400 cm-1
0x1000 0x0100 S 1.340 547.4   // S-H 1.34 A; 2570 cm-1
0x0601 0x0601 D 1.335 1386.5  // C=C 1.335 A; 1650 cm-1
0x0601 0x0801 D 1.220 1711.2  // C=O 1.22 A; 1715 cm-1
0x0600 0x0601 S 1.500 430.1   // C(sp3)-C(sp2) 1.50 A; 919 cm-1 (C-C stretch of propene, gas; Shimanouchi 1972)
0x0600 0x0603 S 1.510 430.1   // C(sp3)-C(aromatic) 1.51 A; the C(sp3)-C(sp2) constant (propene 919 cm-1), the aromatic carbon as an sp2 carbon
0x0600 0x0602 S 1.460 431.1   // C(sp3)-C(sp) 1.46 A; 920 cm-1 (C-C stretch of acetonitrile, gas; Shimanouchi 1972)
0x0601 0x0601 S 1.470 739.5   // C(sp2)-C(sp2) single 1.47 A; 1205 cm-1 (central C-C stretch of trans-butadiene, gas)
0x0600 0x0800 S 1.430 620.8   // C-O 1.43 A; 1033 cm-1 (methanol)
0x0601 0x0800 S 1.340 837.8   // C(sp2)-O of acids and esters 1.34 A; 1200 cm-1 (C-O stretch of esters)
0x0603 0x0800 S 1.360 880.2   // aromatic C-O 1.36 A; 1230 cm-1 (C-O stretch of phenols)
0x0600 0x0700 S 1.470 597.7   // C-N 1.47 A; 1044 cm-1 (methylamine)
0x0601 0x0705 S 1.345 863.7   // amide C-N 1.345 A; 1255 cm-1 (C-N stretch of formamide, gas; Shimanouchi 1972)
0x0600 0x0705 S 1.460 500.0 k=default  // C(sp3)-N of amides 1.46 A; the default constant
0x0602 0x0702 T 1.160 2776.0  // C#N 1.16 A; 2250 cm-1 (nitriles)
0x0600 0x0900 S 1.350 686.7   // C-F 1.35 A; 1049 cm-1 (fluoromethane)
0x0600 0x1100 S 1.770 407.7   // C-Cl 1.77 A; 732 cm-1 (chloromethane)
0x0603 0x1100 S 1.740 394.4   // aromatic C-Cl 1.74 A; the C(sp2)-Cl constant (vinyl chloride 720 cm-1), the aromatic carbon as an sp2 carbon
0x0600 0x2300 S 1.940 330.6   // C-Br 1.94 A; 611 cm-1 (bromomethane)
0x0600 0x3500 S 2.140 264.3   // C-I 2.14 A; 533 cm-1 (iodomethane)
0x0600 0x1000 S 1.820 363.1   // C-S 1.82 A; 700 cm-1 (C-S stretch of thiols and sulfides)
0x0603 0x0601 S 1.480 739.5   // C(ar)-C(sp2): styrene, benzaldehyde 1.47-1.49 A; the C(sp2)-C(sp2) single-bond constant (trans-butadiene 1205 cm-1), the aromatic carbon as an sp2 carbon
0x0603 0x0603 S 1.487 739.5   // C(ar)-C(ar): biphenyl 1.487 A; the C(sp2)-C(sp2) single-bond constant (trans-butadiene 1205 cm-1), the aromatic carbons as sp2 carbons
0x0603 0x0602 S 1.440 1340.0  // C(ar)-C(sp): benzonitrile 1.44 A; the published C(sp)-C(sp2) constant, the aromatic carbon as an sp2 carbon
0x0603 0x0703 C 1.338 1403.8  // pyridine C-N 1.338 A (microwave); 1600 cm-1 (ring stretch of aromatics and pyridines)
0x0603 0x0706 C 1.370 926.7   // pyrrole C-N 1.370 A (microwave); the constant of the same atoms' C(ar)-N bond in anilines (1300 cm-1)
0x0603 0x0800 C 1.362 880.2   // furan C-O 1.362 A (microwave); the constant of the same atoms' C(ar)-O bond in phenols (1230 cm-1), as long
0x0603 0x1000 C 1.714 500.0 k=default  // thiophene C-S 1.714 A (microwave); the default constant
0x0601 0x0802 C 1.260 1452.4  // carboxylate C-O 1.25-1.26 A; 1580 cm-1 (antisymmetric CO2- stretch)
0x0703 0x0802 C 1.220 1521.6  // nitro N-O 1.22 A; 1550 cm-1 (antisymmetric NO2 stretch)
0x0604 0x0706 C 1.330 500.0 k=default  // guanidinium C-N 1.33 A; the default constant
0x0601 0x0706 C 1.330 500.0 k=default  // amidinium C-N, the guanidinium's 1.33 A (cytosine's C4-N4 about 1.33 A, X-ray); the default constant
0x0601 0x0706 S 1.345 863.7   // C(sp2)-N of amidines, guanidines and enamines: the amide C-N row's 1.345 A and constant (formamide 1255 cm-1), the nitrogen's lone pair conjugated with the C=N or C=C as an amide's with its C=O
0x0603 0x0706 S 1.400 926.7   // C(ar)-N of anilines 1.40 A; 1300 cm-1 (C-N stretch of aromatic amines, 1340-1250)
0x0603 0x0705 S 1.410 500.0 k=default  // C(ar)-N of anilides 1.41 A; the default constant
0x0603 0x0703 S 1.468 500.0 k=default  // C(ar)-NO2 1.468 A; the default constant
0x0600 0x0702 S 1.424 500.0 k=default  // methyl isocyanide C-N 1.424 A (microwave), its N#C taking the C#N row; the default constant
0x0600 0x0703 S 1.489 462.1   // nitromethane C-N 1.489 A (microwave); 918 cm-1 (C-N stretch of nitromethane, Raman of the liquid)
0x0600 0x0706 S 1.450 500.0 k=default  // C(sp3)-N of N-methylanilines and -pyrroles 1.45 A; the default constant
0x0600 0x0704 S 1.490 500.0 k=default  // C-N+ of alkylammonium 1.49-1.50 A; the default constant
0x0706 0x0100 S 1.010 921.8   // N-H 1.01 A; 3400 cm-1
0x0701 0x0100 S 1.020 921.8   // imine N-H 1.02 A (methanimine); 3400 cm-1
0x0601 0x0701 D 1.280 1511.0  // C=N 1.28 A; 1660 cm-1 (imines and oximes)
0x0601 0x0701 S 1.360 500.0 k=default  // C(sp2)-N single at an sp2 nitrogen: cytosine's C2-N3 1.36 A (X-ray); the default constant
0x0701 0x0701 D 1.250 500.0 k=default  // trans-azobenzene N=N 1.25 A (X-ray; 1.26 by gas electron diffraction)
0x0603 0x0701 S 1.430 500.0 k=default  // trans-azobenzene C(ar)-N 1.43 A (X-ray, gas electron diffraction)
0x0701 0x0800 S 1.410 565.6   // oxime N-O 1.41 A; 945 cm-1 (N-O stretch of oximes, 960-930)
0x0700 0x0700 S 1.447 500.0 k=default  // hydrazine N-N 1.447 A; the default constant
0x0703 0x0703 C 1.330 500.0 k=default  // ring N-N of pyridazine 1.330 A (microwave), for every aromatic ring's N-N between two-bonded nitrogens (triazoles, tetrazoles); the default constant
0x0703 0x0706 C 1.349 500.0 k=default  // ring N-N of pyrazole 1.349 A (microwave), for every aromatic ring's N-N at a planar nitrogen; the default constant
0x0700 0x0800 S 1.453 507.3   // hydroxylamine N-O 1.453 A; 895 cm-1 (N-O stretch of hydroxylamine, gas; Giguere and Liu 1952)
0x0800 0x0800 S 1.475 500.0 k=default  // hydrogen peroxide O-O 1.475 A; the default constant
0x0601 0x1001 D 1.611 831.0   // C=S 1.611 A (thioformaldehyde, microwave); 1059 cm-1 (C=S stretch of thioformaldehyde, gas)
0x0602 0x0801 D 1.160 2689.3  // C=O of CO2 and ketene 1.16 A; 2150 cm-1 (C=C=O stretch of ketenes)
0x0601 0x0900 S 1.345 835.4   // vinyl fluoride C-F 1.345 A; 1157 cm-1 (C-F stretch of vinyl fluoride, gas; Shimanouchi 1972)
0x0603 0x0900 S 1.360 835.4   // C(ar)-F 1.36 A; the C(sp2)-F constant (vinyl fluoride 1157 cm-1), the aromatic carbon as an sp2 carbon
0x0601 0x1100 S 1.750 394.4   // C(sp2)-Cl: vinyl 1.73, acyl 1.79 A; 720 cm-1 (C-Cl stretch of vinyl chloride, gas; Shimanouchi 1972), for acyl chlorides too
0x0603 0x2300 S 1.899 500.0 k=default  // C(ar)-Br 1.899 A; the default constant
0x0601 0x2300 S 1.890 500.0 k=default  // vinyl bromide C-Br 1.89 A; the default constant
0x0603 0x3500 S 2.095 500.0 k=default  // C(ar)-I 2.095 A; the default constant
0x0603 0x1000 S 1.770 500.0 k=default  // C(ar)-S of thioanisole 1.77 A; the default constant
0x1000 0x1000 S 2.030 353.6   // S-S of dimethyl disulfide 2.03 A; 510 cm-1 (S-S stretch of disulfides)
0x0600 0x1002 S 1.800 500.0 k=default  // dimethyl sulfoxide C-S 1.80 A (microwave); the default constant
0x1002 0x0801 D 1.485 997.9   // dimethyl sulfoxide S=O 1.485 A (microwave); 1050 cm-1 (sulfoxides)
0x0600 0x1003 S 1.771 500.0 k=default  // dimethyl sulfone C-S 1.771 A; the default constant
0x1003 0x0801 D 1.431 1577.0  // dimethyl sulfone S=O 1.431 A; 1320 cm-1 (antisymmetric SO2 stretch of sulfones)
0x0F00 0x0600 S 1.809 500.0 first=4 k=default  // trimethylphosphine oxide P-C 1.809 A (gas electron diffraction), at a four-bonded phosphorus (phosphonates too); the default constant
0x0600 0x0F00 S 1.843 500.0 k=default  // trimethylphosphine C-P 1.843 A; the default constant
0x0F00 0x0100 S 1.420 446.7   // phosphine P-H 1.42 A; 2323 cm-1 (phosphine)
0x0F00 0x0801 D 1.450 500.0 k=default  // phosphate P=O about 1.45 A, a typical value of phosphate esters without a single source (no measured structure of trimethyl phosphate at hand); the default constant
0x0F00 0x0800 S 1.570 500.0 k=default  // phosphate P-O about 1.57 A, a typical value of phosphate esters without a single source (no measured structure of trimethyl phosphate at hand); the default constant
0x0F00 0x0802 C 1.485 500.0 k=default  // phosphodiester anion P-O, the two alike: 1.485 A, the mean of small-molecule crystal structures (X-ray; Parkinson et al., Acta Cryst. D52 (1996) 57); the default constant
0x0F00 0x1001 D 1.940 500.0 k=default  // trimethylphosphine sulfide P=S 1.940 A (gas electron diffraction); the default constant
0x1003 0x0802 C 1.460 500.0 k=default  // sulfonate S-O about 1.46 A, the three alike: a typical value without a single source (no one crystal structure of a methanesulfonate at hand); the default constant
0x1003 0x0800 S 1.570 500.0 k=default  // sulfonate ester S-O(C) about 1.57 A, a typical value without a single source (no measured structure of methyl methanesulfonate at hand); the default constant
0x1003 0x0700 S 1.620 500.0 k=default  // sulfonamide S-N 1.60-1.65 A, the typical range without a single source, as 1.62; the default constant
0x1003 0x0706 S 1.620 500.0 k=default  // the same S-N where the nitrogen bears an aromatic ring and is planar (the sulfa drugs): as 1.62; the default constant
0x1003 0x0705 S 1.620 500.0 k=default  // the same S-N where the nitrogen is an amide's (sulfonylureas): as 1.62; the default constant
0x0603 0x1003 S 1.760 500.0 k=default  // C(ar)-SO2 of aryl sulfonamides and sulfones about 1.76 A, a typical value without a single source; the default constant
0xFFFF 0x0100 S 1.008 700.0   // published
)";

constexpr const char* kAngles = R"(
0x0602 0x0602 0x0601 ?? 180.0 0.040  // published
0x0600 0x0600 0x0600 ?? 109.5 0.024  // published
0x2300 0x0601 0x2300 ?? 120.0 0.020  // published; wins over the later row of the same key
0x2300 0x0601 0x2300 ?? 122.0 0.030  // published
0xFFFF 0x0601 0x0100 ?? 120.0 0.012  // published
0x0601 0x0601 0x0600 ?? 124.3 0.016  // C=C-C(sp3) 124.3 (propene, microwave: Lide and Christensen 1961), for every such angle; propene's C=C-C deformation 428 cm-1 (gas; Shimanouchi 1972)
0x0800 0x0601 0x0801 ?? 122.8 0.025  // O=C-O of acids and esters: acetic acid 122.8, what its flat carbon leaves beside C-C=O 126.6 and C-C-O 110.6 (gas electron diffraction: Derissen 1971); the C-C=O deformation's constant (acetaldehyde 509 cm-1) as the row below
0x0800 0x0601 0xFFFF ?? 111.0 0.025  // X-C(=O)-O of acids and esters: acetic acid's C-C-O 110.6 (gas electron diffraction: Derissen 1971), methyl acetate's 111; the C-C=O deformation's constant (acetaldehyde 509 cm-1) as the row below
0x0600 0x0601 0x0600 ?? 116.6 0.009  // C(sp3)-C(sp2)-C(sp3): acetone's C-C-C, 116.0 to 117.2 by microwave and electron diffraction, as their mean; acetone's C-C-C deformation 385 cm-1 (gas; Shimanouchi 1972) less the share of its two C-C=O terms; for every such angle
0x0600 0x0601 0x0801 ?? 121.7 0.025  // C(sp3)-C=O: what acetone's flat carbon leaves beside its C-C-C of 116.6 (acetaldehyde's opens to 123.9: Kilb, Lin and Wilson 1957, microwave); the C-C=O deformation's constant (acetaldehyde 509 cm-1) as the row below
0xFFFF 0x0601 0xFFFF ?? 120.0 0.025  // sp2 carbon 120; acetaldehyde's C-C=O deformation 509 cm-1 (gas; Shimanouchi 1972), for every such angle
0x0800 0x0603 0x0100 ?? 115.9 0.020 beside=133.4  // furan O-C2-H 115.9, C3-C2-H beside it: 133.4 (microwave); the aromatic carbon's constant as the row below, for every such centre (oxazole, isoxazole, benzofuran)
0xFFFF 0x0603 0xFFFF ?? 120.0 0.020  // aromatic carbon 120; benzene's e2g ring deformation 606 cm-1 (0.0197)
0xFFFF 0x0602 0xFFFF ?? 180.0 0.020  // sp carbon 180; acetylene's trans and cis bends 612 and 730 cm-1 (mean, 0.0196)
0xFFFF 0x0600 0xFFFF ?? 109.5 0.020  // published
0xFFFF 0x0700 0xFFFF ?? 107.0 0.024  // sp3 nitrogen 107 (ammonia 106.7); ammonia's bends 950 and 1627 cm-1 (mean)
0xFFFF 0x0704 0xFFFF ?? 109.5 0.023  // ammonium nitrogen 109.5; the ammonium ion's bends 1680 and 1400 cm-1 (mean; its salts and solutions)
0xFFFF 0x0705 0xFFFF ?? 120.0 0.020  // amide nitrogen 120; formamide's NH2 scissor 1572 cm-1 (gas; Shimanouchi 1972; 0.0197)
0xFFFF 0x0701 0xFFFF ?? 120.0 0.020 k=default  // sp2 nitrogen 120; the default constant
0x0603 0x0703 0x0603 ?? 116.0 0.032 centre=2  // C-N-C of six-membered aromatic rings: pyridine 116.9 (microwave), pyrimidine 115.5, pyrazine 115.6 (no single source at hand), as 116.0 (serving the five-rings of imidazole and oxazole too, whose closure sets their angle); pyridine's ring deformation as the row below
0xFFFF 0x0703 0xFFFF ?? 120.0 0.032  // aromatic nitrogen 120; pyridine's ring deformation 6a, 601 (gas) to 605 cm-1 (liquid), as 603; for the C-N-O of nitro groups too
0xFFFF 0x0702 0xFFFF ?? 180.0 0.020 k=default  // sp nitrogen 180; the default constant
0x0601 0x0800 0x0100 ?? 106.5 0.038  // C(=O)-O-H of acids 106-107 (formic acid); methanol's C-O-H bend 1345 cm-1 (gas; Shimanouchi 1972), for every such angle
0x0603 0x0800 0x0100 ?? 109.0 0.038  // phenol C-O-H 109; methanol's C-O-H bend 1345 cm-1 (gas; Shimanouchi 1972), for every such angle
0x0603 0x0800 0x0603 ?? 106.5 0.029 ring=5  // furan C-O-C 106.5, in a five-ring; dimethyl ether's C-O-C deformation 418 cm-1 (gas; Shimanouchi 1972), for every such angle
0x0603 0x0800 0x0603 ?? 120.0 0.029  // diphenyl ether C-O-C about 120, a typical value without a single source; dimethyl ether's C-O-C deformation 418 cm-1 (gas; Shimanouchi 1972), for every such angle
0x0601 0x0800 0xFFFF ?? 116.0 0.029  // ester and enol-ether C-O-C 115-118 (methyl acetate 114.8); dimethyl ether's C-O-C deformation 418 cm-1 (gas; Shimanouchi 1972), for every such angle
0x0603 0x0800 0xFFFF ?? 118.0 0.029  // anisole C-O-C 118; dimethyl ether's C-O-C deformation 418 cm-1 (gas; Shimanouchi 1972), for every such angle
0x0802 0x0601 0x0802 ?? 125.0 0.051  // carboxylate O-C-O 125; the formate ion's O-C-O deformation 760 cm-1 (aqueous; Ito and Bernstein 1956)
0x0802 0x0703 0x0802 ?? 125.0 0.031  // nitro O-N-O 125 (nitromethane 125.3); nitromethane's NO2 deformation 657 cm-1 (Raman of the liquid)
0x0601 0x0701 0x0100 ?? 110.5 0.020 k=default  // C=N-H 110.5 (methanimine); the default constant
0x0603 0x0701 0x0701 ?? 114.0 0.020 k=default  // trans-azobenzene C-N=N 114 (X-ray, gas electron diffraction)
0x0601 0x0701 0x0800 ?? 111.0 0.020 k=default  // oxime C=N-O 111; the default constant
0xFFFF 0x0706 0xFFFF ?? 120.0 0.021  // planar nitrogen 120; 1615 cm-1 (NH2 scissor of primary amines, 1650-1580)
0xFFFF 0x0604 0xFFFF ?? 120.0 0.020 k=default  // guanidinium carbon 120; the default constant
0x0603 0x1000 0x0603 ?? 92.0 0.020 k=default  // thiophene C-S-C 92.2 (microwave); the default constant
0x0603 0x1000 0xFFFF ?? 103.5 0.020 k=default  // thioanisole C-S-C 103.5; the default constant
0x1000 0x1000 0xFFFF ?? 104.0 0.020 k=default  // dimethyl disulfide C-S-S 104; the default constant
0xFFFF 0x1002 0x0801 ?? 106.5 0.020 k=default  // dimethyl sulfoxide C-S=O 106.5; the default constant
0xFFFF 0x1002 0xFFFF ?? 96.5 0.020 k=default for=C  // dimethyl sulfoxide C-S-C 96.5; the default constant
0x0801 0x1003 0x0801 ?? 121.0 0.020 k=default  // dimethyl sulfone O=S=O 121; the default constant
0xFFFF 0x1003 0xFFFF ?? 106.0 0.020 k=default for=C,O  // dimethyl sulfone C-S-C 103, C-S=O 107.5; the default constant
0x0802 0x0F00 0x0802 ?? 119.6 0.020 k=default  // O-P-O of a phosphodiester anion's two alike oxygens 119.6, the mean of small-molecule crystal structures (X-ray; Parkinson et al., Acta Cryst. D52 (1996) 57); the default constant
0x0801 0x0F00 0x0800 ?? 109.5 0.020 k=default  // O=P-O of phosphates 109.5 by the four-bonded phosphorus's hybridisation (sp3); the default constant
0x0800 0x0F00 0x0800 ?? 109.5 0.020 k=default  // O-P-O of phosphates 109.5 by the four-bonded phosphorus's hybridisation (sp3); the default constant
0x0801 0x0F00 0x0600 ?? 114.0 0.020 k=default  // trimethylphosphine oxide O=P-C about 114, what its C-P-C of 104 leaves (gas electron diffraction); the default constant
0x0600 0x0F00 0x0600 ?? 104.0 0.020 centre=4 k=default  // trimethylphosphine oxide C-P-C about 104 (gas electron diffraction), at a four-bonded phosphorus; the default constant
0xFFFF 0x0F00 0xFFFF ?? 109.5 0.020 centre=4 k=default  // any other angle at a four-bonded phosphorus 109.5 by its hybridisation (sp3); the default constant
0xFFFF 0x0F00 0xFFFF ?? 98.5 0.029 centre=3 for=H,C  // trimethylphosphine C-P-C 98.6; phosphine's bends 992 and 1118 cm-1 (mean)
0x0600 0x0800 0x1003 ?? 117.0 0.020 k=default  // sulfonate ester C-O-S about 117, a typical value without a single source (no measured structure of methyl methanesulfonate at hand); the default constant
0x0600 0x0800 0x0F00 ?? 119.0 0.020 k=default  // C-O-P of phosphates 118-120, as 119, the typical range of phosphate esters without a single source (no measured structure of trimethyl phosphate at hand); the default constant
0xFFFF 0x0800 0xFFFF ?? 104.5 0.031 for=H,C  // sp3 oxygen 104.5 (water); water's bending constant 0.70 aJ/rad^2
0xFFFF 0x1000 0xFFFF ?? 97.0 0.020   // published
)";

constexpr const char* kTorsions = R"(
0x0801 0x0601 0x0600 0x0600 ?S? 0.700 -3.0  // published
0x0600 0x0600 0x0600 0x0600 ?S? 0.500 +3.0  // published
0xFFFF 0x0601 0x0600 0x0601 ?S? 0.126 +3.0  // published
0x0601 0x0601 0x0600 0xFFFF ?S? 0.126 -3.0  // published
0x0100 0x0601 0x0600 0x0100 ?S? 0.204 +3.0  // propene barrier 1.98 kcal/mol (Lide and Mann 1957, microwave) = 6 torsions x 2V with the published C=C-C-X row (0.126, a C-H eclipsing C=C lowest): 6 x (0.126 + 0.204); for every H-C(sp2)-C(sp3)-H
0x0801 0x0601 0x0600 0x0100 ?S? 0.011 +3.0  // acetaldehyde barrier 1.16 kcal/mol (Kilb, Lin and Wilson 1957, microwave) with propene's H-C-C-H row: 6 x (0.204 - 0.011), a C-H eclipsing C=O lowest; for every O=C-C-H
0x0600 0x0601 0x0600 0x0100 ?S? 0.141 +3.0  // acetone barrier 0.78 kcal/mol (Swalen and Costain 1959, microwave) with acetaldehyde's O=C-C-H row: 6 x (0.141 - 0.011); for every C(sp3)-C(sp2)-C(sp3)-H
0x1100 0x0601 0x0600 0x0100 ?S? 0.228 +3.0  // acetyl chloride barrier 1.30 kcal/mol (Sinnott 1961, microwave) with acetaldehyde's O=C-C-H row: 6 x (0.228 - 0.011), a C-H eclipsing C=O lowest; for every Cl-C(sp2)-C(sp3)-H
0x0705 0x0601 0x0600 0x0100 ?S? 0.000 +3.0  // acetamide barrier some 25 cm-1, 0.07 kcal/mol (Ilyushin et al. 2004, microwave), which acetaldehyde's O=C-C-H row gives alone: 6 x 0.011; for every N(amide)-C(sp2)-C(sp3)-H
0x0800 0x0601 0x0600 0x0100 ?S? 0.091 +3.0  // acetic acid barrier 0.48 kcal/mol (Tabor 1957, microwave) with acetaldehyde's O=C-C-H row: 6 x (0.091 - 0.011), a C-H eclipsing C=O lowest; for every O-C(sp2)-C(sp3)-H, esters too
0xFFFF 0x0600 0x0600 0xFFFF ?S? 0.161 +3.0  // ethane barrier 2.9 kcal/mol = 9 torsions x 2V
0xFFFF 0x0603 0x0600 0xFFFF ?S? 0.000 +3.0  // toluene's methyl turns freely (barrier 0.014 kcal/mol)
0xFFFF 0x0602 0x0600 0xFFFF ?S? 0.000 +3.0  // about a bond to an sp carbon the torsion is undefined
0xFFFF 0x0600 0x0800 0xFFFF ?S? 0.178 +3.0  // methanol barrier 1.07 kcal/mol = 3 torsions x 2V
0xFFFF 0x0600 0x0700 0xFFFF ?S? 0.165 +3.0  // methylamine barrier 1.98 kcal/mol = 6 torsions x 2V
0xFFFF 0x0601 0x0705 0xFFFF ?S? 2.000 -2.0  // amide C-N barrier 16 kcal/mol = 4 torsions x 2V, planar
0xFFFF 0x0601 0x0706 0xFFFF ?S? 2.000 -2.0 barrier=like  // C(sp2)-N of amidines, guanidines and enamines, planar: the amide C-N row's 16 kcal/mol, the nitrogen's lone pair conjugated with the C=N or C=C as an amide's with its C=O
0xFFFF 0x0604 0x0706 0xFFFF ?C? 2.000 -2.0 barrier=like  // guanidinium C-N, planar: the amide C-N row's 16 kcal/mol, each nitrogen's lone pair conjugated as an amide's
0xFFFF 0x0601 0x0706 0xFFFF ?C? 2.000 -2.0 barrier=like  // amidinium C-N, planar: the guanidinium's, the amide C-N row's 16 kcal/mol
0xFFFF 0x0601 0x0601 0xFFFF ?D? 12.500 -2.0  // published
0xFFFF 0x0601 0x0701 0xFFFF ?D? 12.500 -2.0 barrier=like  // C=N of imines and oximes, planar: a double bond holds its plane (their E and Z isomers keep apart), as the published C=C row
0xFFFF 0x0701 0x0701 0xFFFF ?D? 12.500 -2.0 barrier=like  // N=N of azo compounds, planar (trans-azobenzene, X-ray): a double bond holds its plane, as the published C=C row
0xFFFF 0x0601 0x0601 0xFFFF ?S? 0.750 -2.0  // conjugated C(sp2)-C(sp2), planar: 6 kcal/mol = 4 torsions x 2V
0xFFFF 0x0603 0x0601 0xFFFF ?S? 0.600 -2.0  // C(ar)-C(sp2), planar: 4.8 kcal/mol = 4 torsions x 2V (benzaldehyde 4.7-4.9)
0xFFFF 0x0603 0x0603 0xFFFF ?S? 0.250 -2.0  // biphenyl: 2 kcal/mol = 4 torsions x 2V; the rings' H twist it
0xFFFF 0x0603 0x0800 0xFFFF ?S? 0.850 -2.0  // phenol and anisole, planar: 3.4 kcal/mol = 2 torsions x 2V
0xFFFF 0x0603 0x0701 0xFFFF ?S? 1.200 -2.0 barrier=like  // azobenzene's C(ar)-N, planar (trans-azobenzene, X-ray): the C(ar)-C(sp2) row's 4.8 kcal/mol (benzaldehyde), the sp2 nitrogen as an sp2 carbon, = 2 torsions x 2V
0xFFFF 0x0603 0x0706 0xFFFF ?S? 0.425 -2.0 barrier=like  // aryl amines, planar (aniline's lone pair conjugated with the ring; N-methylaniline and N,N-dimethylaniline near planar, measured): phenol's 3.4 kcal/mol (the row above), the nitrogen's lone pair as the oxygen's, = 4 torsions x 2V
0xFFFF 0x0603 0x0705 0xFFFF ?S? 0.425 -2.0 barrier=like  // anilides, planar (trans-formanilide planar by microwave, acetanilide's crystal 18 degrees off): the aryl amines' row, phenol's 3.4 kcal/mol = 4 torsions x 2V
0xFFFF 0x0603 0x1000 0xFFFF ?S? 0.850 -2.0 barrier=like  // thioanisole, planar (electron diffraction and microwave): anisole's row, phenol's 3.4 kcal/mol = 2 torsions x 2V
0x0801 0x0601 0x0800 0xFFFF ?S? 3.000 -1.0  // esters and acids Z: O=C-O-X cis
0xFFFF 0x0601 0x0800 0xFFFF ?S? 5.000 -2.0  // ester C(=O)-O planar: barrier 13 kcal/mol with the row above
0xFFFF 0x0603 0x0703 0xFFFF ?S? 0.363 -2.0  // nitrobenzene, planar: 2.9 kcal/mol (far-infrared torsion of the vapour) = 4 torsions x 2V
0x0601 0x0705 0x0600 0xFFFF ?S? 0.0377 +3.0  // N-methylacetamide's N-methyl barrier 79 cm-1, 0.226 kcal/mol (microwave) = 3 torsions x 2V, those from the carbonyl carbon; for every C(=O)-N(amide)-C(sp3) bond, the peptides' phi too
0xFFFF 0x0705 0x0600 0xFFFF ?S? 0.000 +3.0  // the amide nitrogen's other neighbours stand 180 degrees from its carbonyl carbon about the bond: a threefold term on them would cancel the row above
0xFFFF 0x0600 0x0703 0xFFFF ?S? 0.000 +3.0  // nitromethane's methyl turns freely (six-fold barrier 0.006 kcal/mol)
0xFFFF 0x0603 0x0602 0xFFFF ?S? 0.000 +3.0  // about a bond to an sp carbon the torsion is undefined
0xFFFF 0x0601 0x0602 0xFFFF ?S? 0.000 +3.0  // about a bond to an sp carbon the torsion is undefined
0xFFFF 0x0601 0x0602 0xFFFF ?D? 0.000 +3.0  // about a bond to an sp carbon the torsion is undefined
0xFFFF 0x0603 0x0603 0xFFFF ?C? 2.000 -2.0  // published
0xFFFF 0x0603 0x0703 0xFFFF ?C? 2.000 -2.0  // ring C-N of pyridine-like rings, a bond of the aromatic ring as benzene's: the published aromatic row
0xFFFF 0x0603 0x0706 0xFFFF ?C? 0.000 -2.0  // ring C-N of pyrrole, imidazole, indole: the ring's C-C rows and out-of-plane terms hold it flat
0xFFFF 0x0703 0x0703 0xFFFF ?C? 2.000 -2.0  // ring N-N of pyridazine, triazoles, tetrazoles, a bond of the aromatic ring as benzene's: the published aromatic row
0xFFFF 0x0703 0x0706 0xFFFF ?C? 0.000 -2.0  // ring N-N at the planar nitrogen of pyrazole, triazoles, tetrazoles: as pyrrole's ring C-N, the ring's other rows and out-of-plane terms hold it flat
0xFFFF 0x0603 0x0800 0xFFFF ?C? 0.000 -2.0  // ring C-O of furan, oxazole: the ring's C-C rows and out-of-plane terms hold it flat
0xFFFF 0x0603 0x1000 0xFFFF ?C? 0.000 -2.0  // ring C-S of thiophene: the ring's C-C rows and out-of-plane terms hold it flat
0xFFFF 0x0602 0x0602 0xFFFF ?T? 0.000 +1.0  // published
0xFFFF 0x0600 0x1000 0xFFFF ?S? 0.212 +3.0  // methanethiol barrier 1.27 kcal/mol = 3 torsions x 2V
0xFFFF 0x0600 0x0F00 0xFFFF ?S? 0.163 +3.0  // methylphosphine barrier 1.96 kcal/mol (Kojima, Breig and Lin 1961, microwave) = 6 torsions x 2V
0xFFFF 0x1000 0x1000 0xFFFF ?S? 4.000 +3.0  // published
)";

constexpr const char* kVdw = R"(
0x0100 1.50 0.042
0x0600 1.70 0.107
0x0601 1.70 0.107
0x0602 1.70 0.107
0x0603 1.70 0.107
0x0604 1.70 0.107
0x0605 1.70 0.107
0x0700 1.55 0.095
0x0701 1.55 0.095
0x0702 1.55 0.095
0x0703 1.55 0.095
0x0704 1.55 0.095
0x0705 1.55 0.095
0x0706 1.55 0.095
0x0800 1.52 0.116
0x0801 1.52 0.116
0x0802 1.52 0.116
0x0900 1.47 0.109
0x0F00 1.80 0.314
0x1000 1.80 0.314
0x1001 1.80 0.314
0x1002 1.80 0.314
0x1003 1.80 0.314
0x1100 1.75 0.314
0x2300 1.85 0.434
0x3500 1.98 0.623
)";

constexpr const char* kCharges = R"(
0x0601 0x0100 S +0.100
0x0602 0x0100 S +0.200
0x0603 0x0100 S +0.100
0x0604 0x0100 S +0.050
0x0700 0x0100 S +0.100
0x0701 0x0100 S +0.200
0x0702 0x0100 S +0.250
0x0703 0x0100 S +0.250
0x0704 0x0100 S +0.200
0x0705 0x0100 S +0.150
0x0800 0x0100 S +0.250
0x0801 0x0601 D +0.100
0x0900 0x0100 S +0.500
0x0900 0x0600 S +0.125
0x1002 0x0801 D -0.200  // the oxygen is the negative end of S=O: dimethyl sulfoxide's dipole, 3.96 D, has its oxygen negative
0x1003 0x0801 D -0.200  // as the sulfoxide's
0x1100 0x0600 S +0.150
0x2300 0x0600 S +0.175
0x3500 0x0600 S +0.200
)";

}  // namespace

tripos52_tables tripos52_tables::Builtin() {
  tripos52_tables tables;
  const char* kinds[] = {kAtomTypes, kBonds, kAngles, kTorsions, kVdw, kCharges};
  for (int kind = 0; kind < 6; ++kind) ReadTriposRows(tables, kind, kinds[kind]);
  return tables;
}

}  // namespace osprey::mm
