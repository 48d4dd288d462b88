// The built-in rows of the Tripos 5.2 tables, one row a line in the format of the tables ("//" starts a comment).
//
// Atom types, van der Waals rows and charge increments are those of the force field. Of the bond, angle and
// torsion rows only those marked "published" are the force field's own; the others are this program's, each with
// its source beside it: lengths from the table of mean bond lengths in organic molecules of the textbooks, stretch
// constants from the stretching wavenumber (k = mu omega^2 of the bond's two atoms, scripts/mm_force_constants.py)
// or taken from a published row of the same bond order, angles by the centre's hybridisation, torsion barriers
// from measured gas-phase rotation barriers spread over the torsions about the bond: a term V(1 + cos 3phi) rises
// by 2V from staggered to eclipsed, and all N torsions about the bond eclipse at once, so V = barrier / 2N.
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
0x0700 (-*) :general sp3 nitrogen
0x0701 (=*) :general sp2 nitrogen
0x0702 (#*) :general sp nitrogen
0x0703 (~*,~*) :aromatic sp2 nitrogen
0x0704 (-*,-*,-*,-*) :ammonium nitrogen
0x0705 (-C(=O)) :amide nitrogen
0x0800 (-*) :general sp3 oxygen
0x0801 (=*) :general sp2 oxygen
0x0900 (-*) :general fluorine
0x0F00 (-*) :general sp3 phosphorus
0x1000 (-*) :general sp3 sulphur
0x1001 (=*) :general sp2 sulphur
0x1002 (=O) :sulfoxide sulphur
0x1003 (=O,=O) :sulfone sulphur
0x1100 (-*) :general chlorine
0x2300 (-*) :general bromine
0x3500 (-*) :general iodine
)";

constexpr const char* kBonds = R"(
0x0602 0x0602 T 1.204 1400.0  // published
0x0600 0x0600 S 1.540 633.6   // published
0x0603 0x0603 C 1.395 1400.0  // published
0x0602 0x0601 S 1.440 1340.0  // published
0x0602 0x0601 D 1.440 1340.0  // published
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
0x0600 0x0601 S 1.500 633.6   // C(sp3)-C(sp2) 1.50 A; as published C-C single
0x0600 0x0603 S 1.510 633.6   // C(sp3)-C(aromatic) 1.51 A; as published C-C single
0x0600 0x0602 S 1.460 633.6   // C(sp3)-C(sp) 1.46 A; as published C-C single
0x0601 0x0601 S 1.470 633.6   // C(sp2)-C(sp2) single 1.47 A; as published C-C single
0x0600 0x0800 S 1.430 633.6   // C-O 1.43 A; as published C-C single
0x0601 0x0800 S 1.340 633.6   // C(sp2)-O of acids and esters 1.34 A; as published C-C single
0x0603 0x0800 S 1.360 633.6   // aromatic C-O 1.36 A; as published C-C single
0x0600 0x0700 S 1.470 633.6   // C-N 1.47 A; as published C-C single
0x0601 0x0705 S 1.345 633.6   // amide C-N 1.345 A; as published C-C single
0x0600 0x0705 S 1.460 633.6   // C(sp3)-N of amides 1.46 A; as published C-C single
0x0602 0x0702 T 1.160 1400.0  // C#N 1.16 A; as published C#C triple
0x0600 0x0900 S 1.350 633.6   // C-F 1.35 A; as published C-C single
0x0600 0x1100 S 1.770 633.6   // C-Cl 1.77 A; as published C-C single
0x0603 0x1100 S 1.740 633.6   // aromatic C-Cl 1.74 A; as published C-C single
0x0600 0x2300 S 1.940 633.6   // C-Br 1.94 A; as published C-C single
0x0600 0x3500 S 2.140 633.6   // C-I 2.14 A; as published C-C single
0x0600 0x1000 S 1.820 633.6   // C-S 1.82 A; as published C-C single
0xFFFF 0x0100 S 1.008 700.0   // published
)";

constexpr const char* kAngles = R"(
0x0602 0x0602 0x0601 ?? 180.0 0.040  // published
0x0600 0x0600 0x0600 ?? 109.5 0.024  // published
0x2300 0x0601 0x2300 ?? 120.0 0.020  // published; wins over the later row of the same key
0x2300 0x0601 0x2300 ?? 122.0 0.030  // published
0xFFFF 0x0601 0x0100 ?? 120.0 0.012  // published
0xFFFF 0x0601 0xFFFF ?? 120.0 0.020  // sp2 carbon 120; as published Br-C(sp2)-Br
0xFFFF 0x0603 0xFFFF ?? 120.0 0.020  // aromatic carbon 120; as published sp2 centre Br-C(sp2)-Br
0xFFFF 0x0602 0xFFFF ?? 180.0 0.040  // sp carbon 180; as published sp centre
0xFFFF 0x0600 0xFFFF ?? 109.5 0.020  // published
0xFFFF 0x0700 0xFFFF ?? 107.0 0.020  // sp3 nitrogen 107 (ammonia 106.7); as published sp3 centre
0xFFFF 0x0704 0xFFFF ?? 109.5 0.020  // ammonium nitrogen 109.5; as published sp3 centre
0xFFFF 0x0705 0xFFFF ?? 120.0 0.020  // amide nitrogen 120; as published sp2 centre
0xFFFF 0x0701 0xFFFF ?? 120.0 0.020  // sp2 nitrogen 120; as published sp2 centre
0xFFFF 0x0703 0xFFFF ?? 120.0 0.020  // aromatic nitrogen 120; as published sp2 centre
0xFFFF 0x0702 0xFFFF ?? 180.0 0.040  // sp nitrogen 180; as published sp centre
0xFFFF 0x0800 0xFFFF ?? 104.5 0.031  // sp3 oxygen 104.5 (water); water's bending constant 0.70 aJ/rad^2
0xFFFF 0x1000 0xFFFF ?? 97.0 0.020   // published
)";

constexpr const char* kTorsions = R"(
0x0801 0x0601 0x0600 0x0600 ?S? 0.700 -3.0  // published
0x0600 0x0600 0x0600 0x0600 ?S? 0.500 +3.0  // published
0xFFFF 0x0601 0x0600 0x0601 ?S? 0.126 +3.0  // published
0x0601 0x0601 0x0600 0xFFFF ?S? 0.126 -3.0  // published
0xFFFF 0x0600 0x0600 0xFFFF ?S? 0.161 +3.0  // ethane barrier 2.9 kcal/mol = 9 torsions x 2V
0xFFFF 0x0601 0x0600 0xFFFF ?S? 0.126 +3.0  // as published X-C(sp2)-C(sp3)-C(sp2), staggered
0xFFFF 0x0603 0x0600 0xFFFF ?S? 0.000 +3.0  // toluene's methyl turns freely (barrier 0.014 kcal/mol)
0xFFFF 0x0602 0x0600 0xFFFF ?S? 0.000 +3.0  // about a bond to an sp carbon the torsion is undefined
0xFFFF 0x0600 0x0800 0xFFFF ?S? 0.178 +3.0  // methanol barrier 1.07 kcal/mol = 3 torsions x 2V
0xFFFF 0x0600 0x0700 0xFFFF ?S? 0.165 +3.0  // methylamine barrier 1.98 kcal/mol = 6 torsions x 2V
0xFFFF 0x0601 0x0705 0xFFFF ?S? 2.000 -2.0  // amide C-N barrier 16 kcal/mol = 4 torsions x 2V, planar
0xFFFF 0x0601 0x0601 0xFFFF ?D? 12.500 -2.0  // published
0xFFFF 0x0603 0x0603 0xFFFF ?C? 2.000 -2.0  // published
0xFFFF 0x0602 0x0602 0xFFFF ?T? 0.000 +1.0  // published
0xFFFF 0x0600 0x1000 0xFFFF ?S? 0.212 +3.0  // methanethiol barrier 1.27 kcal/mol = 3 torsions x 2V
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
0x0800 1.52 0.116
0x0801 1.52 0.116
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
0x1002 0x0801 D +0.200
0x1003 0x0801 D +0.200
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
