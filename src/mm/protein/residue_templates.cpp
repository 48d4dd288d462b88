// The residue templates compiled into the program, in the text format of the template readers.
//
// Where the values come from, group by group. The texts hold lengths in nm; below they are in A, angles in degrees.
// - Naming: atom ids and names follow the residue naming of the default force field's residue typing; bonds, bond
//   orders (one Kekule structure for every ring) and formal charges follow the PDB reader's residue tables. The
//   main-chain, link, head and tail records and the three modifications are this program's own design.
// - Peptide main chain: the lengths N-CA 1.458, CA-C 1.525, C-N 1.329, C=O 1.231 A and the angles C-N-CA 121.7,
//   N-CA-C 111.2, CA-C-N 116.2, CA-C-O 120.8 are those of R. A. Engh and R. Huber, Acta Cryst. A47 (1991) 392.
//   So are CA-CB 1.530 and N-CA-CB 110.5. The OXT of a last residue is idealised (1.250, 117.0).
// - Side chains: idealised. Lengths and angles are typical values for the bonds concerned (single C-C near 1.52,
//   angles near tetrahedral, carboxylate C-O 1.250, amide C=O 1.230 and C-N 1.330); aromatic rings are regular
//   hexagons (1.39, 120) and five-membered rings regular pentagons (108); torsions are staggered. Only the signs were
//   checked against real structures: the CB torsion (L amino acids) and the threonine, isoleucine, valine and
//   leucine branches.
// - Nucleic-acid backbone: idealised B-DNA. Backbone torsions alpha -47, beta -146, gamma 36, delta 156, epsilon
//   155, zeta -95, a C2'-endo sugar of amplitude 38 and an anti base at chi -110; lengths are typical values for the
//   bonds concerned (ester P-O 1.59 to 1.61, free P-O 1.48, C-O 1.41 to 1.45, C-C 1.51 to 1.53, the
//   glycosidic C-N 1.47). The sugar and base torsions were checked for beta-D nucleosides against real structures.
// - Bases: idealised. Rings are regular hexagons (120) and pentagons (108) with typical aromatic C-N and C-C lengths
//   (1.31 to 1.445 A); exocyclic C=O 1.23 to 1.24, C-N 1.335 to 1.34, the thymine methyl C-C 1.500.

#include <sstream>

#include "base/error.h"
#include "mm/protein/sequence_builder.h"

namespace osprey::mm {
namespace {

// Amino acids. The main chain N, CA, C; no link atoms, since the next N follows C directly. The next residue's N
// (prev ids 0xFF02 C, 0xFF01 CA, 0xFF10 O) lies opposite O about C-CA. Torsion definitions: phi on C, psi on O,
// omega on CA; O is written with a negative angle, which turns it half a revolution, so that the value of psi is
// the torsion N-CA-C-N(next) and the default of 180 degrees gives an extended chain.
constexpr const char* kAminoMainChain = R"(
ATOM 0 N 0 65282 65281 65296 0.1329 116.2 -1 180.0 -
ATOM 1 C 0 0 65282 65281 0.1458 121.7 2 0.0 -
ATOM 2 C 0 1 0 65282 0.1525 111.2 0 0.0 -
END
)";
constexpr const char* kAminoTorsions = R"(
TORDEF 2 1 0 65282
TORDEF 16 2 1 0
TORDEF 1 0 65282 65281
)";
// Inner and first residues: the carbonyl oxygen. Last residue: the oxygen and the charged OXT.
constexpr const char* kAminoCarbonyl = R"(
ATOM 16 O 0 2 1 0 0.1231 -120.8 1 0.0 =
END
)";
constexpr const char* kAminoCarboxylate = R"(
ATOM 16 O 0 2 1 0 0.1231 -120.8 1 0.0 =
ATOM 17 O -1 2 1 16 0.1250 117.0 -1 180.0 -
END
)";

// Every side chain hangs on CB: N-CA-CB 110.5, CB-CA-N-C -122.5 degrees (L).
#define AMINO_CB "ATOM 32 C 0 1 0 2 0.1530 110.5 -1 -122.5 -\n"

constexpr const char* kAminoResidues =
    "RES 0 :ALA A \"alanine\"\n" AMINO_CB
    "END\n"
    "RES 1 :ARG R \"arginine, charged\"\n" AMINO_CB
    "ATOM 33 C 0 32 1 0 0.1520 114.1 -1 180.0 -\n"
    "ATOM 34 C 0 33 32 1 0.1520 111.3 -1 180.0 -\n"
    "ATOM 35 N 0 34 33 32 0.1460 112.0 -1 180.0 -\n"
    "ATOM 36 C 0 35 34 33 0.1330 124.2 -1 180.0 -\n"
    "ATOM 37 N 1 36 35 34 0.1330 120.0 -1 0.0 =\n"
    "ATOM 38 N 0 36 35 34 0.1330 120.0 -1 180.0 -\n"
    "END\n"
    "RES 2 :ASN N \"asparagine\"\n" AMINO_CB
    "ATOM 33 C 0 32 1 0 0.1520 112.6 -1 180.0 -\n"
    "ATOM 34 O 0 33 32 1 0.1230 120.8 -1 0.0 =\n"
    "ATOM 35 N 0 33 32 1 0.1330 116.4 -1 180.0 -\n"
    "END\n"
    "RES 3 :ASP D \"aspartate, charged\"\n" AMINO_CB
    "ATOM 33 C 0 32 1 0 0.1520 112.6 -1 180.0 -\n"
    "ATOM 34 O 0 33 32 1 0.1250 118.4 -1 0.0 =\n"
    "ATOM 35 O -1 33 32 1 0.1250 118.4 -1 180.0 -\n"
    "END\n"
    "RES 4 :CYS C \"cysteine\"\n" AMINO_CB
    "ATOM 33 S 0 32 1 0 0.1808 114.0 -1 180.0 -\n"
    "END\n"
    "RES 5 :GLN Q \"glutamine\"\n" AMINO_CB
    "ATOM 33 C 0 32 1 0 0.1520 114.1 -1 180.0 -\n"
    "ATOM 34 C 0 33 32 1 0.1520 112.6 -1 180.0 -\n"
    "ATOM 35 O 0 34 33 32 0.1230 120.8 -1 0.0 =\n"
    "ATOM 36 N 0 34 33 32 0.1330 116.4 -1 180.0 -\n"
    "END\n"
    "RES 6 :GLU E \"glutamate, charged\"\n" AMINO_CB
    "ATOM 33 C 0 32 1 0 0.1520 114.1 -1 180.0 -\n"
    "ATOM 34 C 0 33 32 1 0.1520 112.6 -1 180.0 -\n"
    "ATOM 35 O 0 34 33 32 0.1250 118.4 -1 0.0 =\n"
    "ATOM 36 O -1 34 33 32 0.1250 118.4 -1 180.0 -\n"
    "END\n"
    "RES 7 :GLY G \"glycine\"\n"
    "END\n"
    "# Histidine: a regular pentagon, H on NE2.\n"
    "RES 8 :HIS H \"histidine, neutral\"\n" AMINO_CB
    "ATOM 33 C 0 32 1 0 0.1500 113.7 -1 180.0 -\n"
    "ATOM 34 N 0 33 32 1 0.1380 126.0 -1 90.0 -\n"
    "ATOM 35 C 0 34 33 32 0.1320 108.0 -1 180.0 =\n"
    "ATOM 36 N 0 35 34 33 0.1350 108.0 -1 0.0 -\n"
    "ATOM 37 C 0 33 32 1 0.1360 126.0 -1 -90.0 =\n"
    "BOND 36 37 -\n"
    "END\n"
    "RES 9 :ILE I \"isoleucine\"\n" AMINO_CB
    "ATOM 33 C 0 32 1 0 0.1530 110.4 -1 -60.0 -\n"
    "ATOM 34 C 0 33 32 1 0.1520 113.8 -1 170.0 -\n"
    "ATOM 35 C 0 32 1 0 0.1530 110.5 -1 180.0 -\n"
    "END\n"
    "RES 10 :LEU L \"leucine\"\n" AMINO_CB
    "ATOM 33 C 0 32 1 0 0.1530 116.3 -1 -60.0 -\n"
    "ATOM 34 C 0 33 32 1 0.1524 110.5 -1 175.0 -\n"
    "ATOM 35 C 0 33 32 1 0.1525 110.5 -1 -65.0 -\n"
    "END\n"
    "RES 11 :LYS K \"lysine, charged\"\n" AMINO_CB
    "ATOM 33 C 0 32 1 0 0.1520 114.1 -1 180.0 -\n"
    "ATOM 34 C 0 33 32 1 0.1520 111.3 -1 180.0 -\n"
    "ATOM 35 C 0 34 33 32 0.1520 111.3 -1 180.0 -\n"
    "ATOM 36 N 1 35 34 33 0.1490 111.9 -1 180.0 -\n"
    "END\n"
    "RES 12 :MET M \"methionine\"\n" AMINO_CB
    "ATOM 33 C 0 32 1 0 0.1520 114.1 -1 180.0 -\n"
    "ATOM 34 S 0 33 32 1 0.1810 112.7 -1 180.0 -\n"
    "ATOM 35 C 0 34 33 32 0.1790 100.9 -1 180.0 -\n"
    "END\n"
    "RES 13 :PHE F \"phenylalanine\"\n" AMINO_CB
    "ATOM 33 C 0 32 1 0 0.1500 113.8 -1 180.0 -\n"
    "ATOM 34 C 0 33 32 1 0.1390 120.0 -1 90.0 =\n"
    "ATOM 35 C 0 34 33 32 0.1390 120.0 -1 180.0 -\n"
    "ATOM 36 C 0 35 34 33 0.1390 120.0 -1 0.0 =\n"
    "ATOM 37 C 0 36 35 34 0.1390 120.0 -1 0.0 -\n"
    "ATOM 38 C 0 37 36 35 0.1390 120.0 -1 0.0 =\n"
    "BOND 33 38 -\n"
    "END\n"
    "# Proline: chi1 (CG) and chi2 (CD) are torsion definitions 3 and 4, 15 and 0 degrees unless set.\n"
    "RES 14 :PRO P \"proline\"\n"
    "TORDEF 33 32 1 0\n"
    "TORDEF 34 33 32 1\n"
    "ATOM 32 C 0 1 0 2 0.1530 104.0 -1 -120.0 -\n"
    "ATOM 33 C 0 32 1 0 0.1500 107.0 3 0.0 -\n"
    "ATOM 34 C 0 33 32 1 0.1510 107.5 4 0.0 -\n"
    "BOND 34 0 -\n"
    "END\n"
    "RES 15 :SER S \"serine\"\n" AMINO_CB
    "ATOM 33 O 0 32 1 0 0.1417 111.1 -1 180.0 -\n"
    "END\n"
    "RES 16 :THR T \"threonine\"\n" AMINO_CB
    "ATOM 33 O 0 32 1 0 0.1433 109.2 -1 60.0 -\n"
    "ATOM 34 C 0 32 1 0 0.1521 111.5 -1 -60.0 -\n"
    "END\n"
    "# Tryptophan: the benzene ring is written from CD2 round to CE2 (CE3 CZ3 CH2 CZ2).\n"
    "RES 17 :TRP W \"tryptophan\"\n" AMINO_CB
    "ATOM 33 C 0 32 1 0 0.1500 114.0 -1 180.0 -\n"
    "ATOM 34 C 0 33 32 1 0.1370 126.0 -1 90.0 =\n"
    "ATOM 35 N 0 34 33 32 0.1380 108.0 -1 180.0 -\n"
    "ATOM 36 C 0 33 32 1 0.1430 126.0 -1 -90.0 -\n"
    "ATOM 37 C 0 36 33 32 0.1400 132.0 -1 0.0 -\n"
    "ATOM 38 C 0 37 36 33 0.1390 120.0 -1 180.0 =\n"
    "ATOM 39 C 0 38 37 36 0.1400 120.0 -1 0.0 -\n"
    "ATOM 40 C 0 39 38 37 0.1390 120.0 -1 0.0 =\n"
    "ATOM 41 C 0 40 39 38 0.1400 120.0 -1 0.0 -\n"
    "BOND 41 36 =\n"
    "BOND 35 41 -\n"
    "END\n"
    "RES 18 :TYR Y \"tyrosine\"\n" AMINO_CB
    "ATOM 33 C 0 32 1 0 0.1510 113.8 -1 180.0 -\n"
    "ATOM 34 C 0 33 32 1 0.1390 120.0 -1 90.0 =\n"
    "ATOM 35 C 0 34 33 32 0.1390 120.0 -1 180.0 -\n"
    "ATOM 36 C 0 35 34 33 0.1390 120.0 -1 0.0 =\n"
    "ATOM 37 C 0 36 35 34 0.1390 120.0 -1 0.0 -\n"
    "ATOM 38 C 0 37 36 35 0.1390 120.0 -1 0.0 =\n"
    "ATOM 39 O 0 36 35 34 0.1360 120.0 -1 180.0 -\n"
    "BOND 33 38 -\n"
    "END\n"
    "RES 19 :VAL V \"valine\"\n" AMINO_CB
    "ATOM 33 C 0 32 1 0 0.1530 110.5 -1 180.0 -\n"
    "ATOM 34 C 0 32 1 0 0.1530 110.5 -1 -60.0 -\n"
    "END\n";

// Nucleic acids. The main chain O5' C5' C4' C3' O3' and the link P, which belongs to the earlier nucleotide; the
// next O5' hangs on it (prev ids 0xFF08 P, 0xFF07 O3', 0xFF06 C3'). Inner and first nucleotides carry the two
// phosphate oxygens (O2P charged); the last ends with its 3' hydroxyl. A chain of one nucleotide has no link, so
// it leaves the phosphate oxygens out: a nucleoside with both hydroxyls.
constexpr const char* kNucleicMainChain = R"(
ATOM 0 O 0 65288 65287 65286 0.1593 104.0 -1 -95.0 -
ATOM 1 C 0 0 65288 65287 0.1440 120.9 -1 -47.0 -
ATOM 2 C 0 1 0 65288 0.1510 110.0 -1 -146.0 -
ATOM 6 C 0 2 1 0 0.1520 115.0 -1 36.0 -
ATOM 7 O 0 6 2 1 0.1430 110.0 -1 156.0 -
END
)";
constexpr const char* kNucleicLink = R"(
ATOM 8 P 0 7 6 2 0.1610 119.0 -1 155.0 -
END
)";
constexpr const char* kPhosphateOxygens = R"(
ATOM 16 O 0 8 7 6 0.1480 108.0 -1 25.0 =
ATOM 17 O -1 8 7 6 0.1480 108.0 -1 145.0 -
END
)";
constexpr const char* kNoAtoms = "END\n";

// The furanose ring O4' C1' C2' (C2'-endo) and the glycosidic nitrogen (beta).
#define SUGAR                                 \
  "ATOM 3 O 0 2 6 7 0.1446 105.5 -1 -97.7 -\n" \
  "ATOM 4 C 0 3 2 6 0.1420 109.5 -1 0.0 -\n"   \
  "ATOM 5 C 0 4 3 2 0.1525 106.0 -1 -22.3 -\n" \
  "BOND 5 6 -\n"
#define RIBOSE_OH "ATOM 48 O 0 5 4 3 0.1410 110.0 -1 155.2 -\n"
#define GLYCOSIDIC_N "ATOM 32 N 0 4 3 2 0.1470 108.0 -1 -142.3 -\n"
// Purines: N9 C4 N3 C2 N1 C6 C5, then C8 and N7 of the five-membered ring.
#define IMIDAZOLE                                  \
  "ATOM 39 C 0 32 33 34 0.1375 108.0 -1 180.0 -\n" \
  "ATOM 40 N 0 39 32 33 0.1310 108.0 -1 0.0 =\n"   \
  "BOND 40 38 -\n"
#define ADENINE                                    \
  GLYCOSIDIC_N                                     \
  "ATOM 33 C 0 32 4 3 0.1375 126.0 -1 -110.0 -\n"  \
  "ATOM 34 N 0 33 32 4 0.1345 132.0 -1 0.0 -\n"    \
  "ATOM 35 C 0 34 33 32 0.1330 120.0 -1 180.0 =\n" \
  "ATOM 36 N 0 35 34 33 0.1345 120.0 -1 0.0 -\n"   \
  "ATOM 37 C 0 36 35 34 0.1345 120.0 -1 0.0 =\n"   \
  "ATOM 38 C 0 37 36 35 0.1410 120.0 -1 0.0 -\n"   \
  "BOND 38 33 =\n" IMIDAZOLE                       \
  "ATOM 64 N 0 37 36 35 0.1335 120.0 -1 180.0 -\n"
#define GUANINE                                    \
  GLYCOSIDIC_N                                     \
  "ATOM 33 C 0 32 4 3 0.1375 126.0 -1 -110.0 -\n"  \
  "ATOM 34 N 0 33 32 4 0.1350 132.0 -1 0.0 -\n"    \
  "ATOM 35 C 0 34 33 32 0.1325 120.0 -1 180.0 =\n" \
  "ATOM 36 N 0 35 34 33 0.1375 120.0 -1 0.0 -\n"   \
  "ATOM 37 C 0 36 35 34 0.1390 120.0 -1 0.0 -\n"   \
  "ATOM 38 C 0 37 36 35 0.1420 120.0 -1 0.0 -\n"   \
  "BOND 38 33 =\n" IMIDAZOLE                       \
  "ATOM 64 N 0 35 34 33 0.1340 120.0 -1 180.0 -\n" \
  "ATOM 65 O 0 37 36 35 0.1240 120.0 -1 180.0 =\n"
// Pyrimidines: N1 C2 N3 C4 C5 C6, with O2 on C2.
#define PYRIMIDINE_N1_C2                          \
  GLYCOSIDIC_N                                    \
  "ATOM 33 C 0 32 4 3 0.1380 120.0 -1 -110.0 -\n" \
  "ATOM 64 O 0 33 32 4 0.1230 120.0 -1 0.0 =\n"
#define URACIL                                     \
  PYRIMIDINE_N1_C2                                 \
  "ATOM 34 N 0 33 32 4 0.1375 120.0 -1 180.0 -\n"  \
  "ATOM 35 C 0 34 33 32 0.1380 120.0 -1 0.0 -\n"   \
  "ATOM 36 C 0 35 34 33 0.1445 120.0 -1 0.0 -\n"   \
  "ATOM 37 C 0 36 35 34 0.1340 120.0 -1 0.0 =\n"   \
  "BOND 37 32 -\n"                                 \
  "ATOM 65 O 0 35 34 33 0.1230 120.0 -1 180.0 =\n"
#define CYTOSINE                                   \
  PYRIMIDINE_N1_C2                                 \
  "ATOM 34 N 0 33 32 4 0.1350 120.0 -1 180.0 -\n"  \
  "ATOM 35 C 0 34 33 32 0.1335 120.0 -1 0.0 =\n"   \
  "ATOM 36 C 0 35 34 33 0.1425 120.0 -1 0.0 -\n"   \
  "ATOM 37 C 0 36 35 34 0.1340 120.0 -1 0.0 =\n"   \
  "BOND 37 32 -\n"                                 \
  "ATOM 65 N 0 35 34 33 0.1335 120.0 -1 180.0 -\n"
#define THYMINE_METHYL "ATOM 66 C 0 36 35 34 0.1500 120.0 -1 180.0 -\n"

constexpr const char* kNucleotides =
    "RES 0 :ADE A \"deoxyadenosine\"\n" SUGAR ADENINE "END\n"
    "RES 1 :CYT C \"deoxycytidine\"\n" SUGAR CYTOSINE "END\n"
    "RES 2 :GUA G \"deoxyguanosine\"\n" SUGAR GUANINE "END\n"
    "RES 3 :THY T \"thymidine\"\n" SUGAR URACIL THYMINE_METHYL "END\n"
    "RES 4 :RAD a \"adenosine\"\n" SUGAR RIBOSE_OH ADENINE "END\n"
    "RES 5 :RCY c \"cytidine\"\n" SUGAR RIBOSE_OH CYTOSINE "END\n"
    "RES 6 :RGU g \"guanosine\"\n" SUGAR RIBOSE_OH GUANINE "END\n"
    "RES 7 :URA u \"uridine\"\n" SUGAR RIBOSE_OH URACIL "END\n";

// Bonded surroundings used by the head, tail and main-chain rules.
int CountNeighbours(const atom& a, int atomic_number) {
  int n = 0;
  for (const connection& c : a.cr_list) n += c.partner->el.GetAtomicNumber() == atomic_number;
  return n;
}

bool AllSingle(const atom& a) {
  for (const connection& c : a.cr_list)
    if (c.link->bt.GetValue() != kSingle) return false;
  return true;
}

bool IsCarbonyl(const atom& c) {
  if (c.el.GetAtomicNumber() != 6) return false;
  for (const connection& l : c.cr_list)
    if (l.partner->el.GetAtomicNumber() == 8 && l.link->bt.GetValue() == kDouble) return true;
  return false;
}

// N of the residue after carbonyl carbon c: its other carbon neighbour carries a carbonyl carbon.
bool IsNextBackboneNitrogen(const atom& n, const atom& c) {
  for (const connection& x : n.cr_list) {
    if (x.partner == &c || x.partner->el.GetAtomicNumber() != 6) continue;
    for (const connection& y : x.partner->cr_list)
      if (y.partner != &n && IsCarbonyl(*y.partner)) return true;
  }
  return false;
}

// A peptide's first nitrogen: no neighbour is a carbonyl carbon followed by an alpha carbon.
bool IsAminoHead(const atom& n) {
  for (const connection& c : n.cr_list) {
    if (!IsCarbonyl(*c.partner)) continue;
    for (const connection& x : c.partner->cr_list)
      if (x.partner != &n && x.partner->el.GetAtomicNumber() == 6 && CountNeighbours(*x.partner, 7) > 0) return false;
  }
  return AllSingle(n) && CountNeighbours(n, 6) > 0;
}

// A peptide's last carbonyl carbon: bonded to an alpha carbon and to no nitrogen of a following residue.
bool IsAminoTail(const atom& c) {
  if (!IsCarbonyl(c)) return false;
  bool alpha = false;
  for (const connection& x : c.cr_list) {
    const atom& p = *x.partner;
    if (p.el.GetAtomicNumber() == 6 && CountNeighbours(p, 7) > 0) alpha = true;
    if (p.el.GetAtomicNumber() == 7 && IsNextBackboneNitrogen(p, c)) return false;
  }
  return alpha;
}

// A phosphorus that joins the oxygen o to a carbon through another ester oxygen.
bool LinksOnward(const atom& o) {
  for (const connection& p : o.cr_list) {
    if (p.partner->el.GetAtomicNumber() != 15) continue;
    for (const connection& x : p.partner->cr_list)
      if (x.partner != &o && x.partner->el.GetAtomicNumber() == 8 && CountNeighbours(*x.partner, 6) > 0) return true;
  }
  return false;
}

// The 5' oxygen sits on a carbon with one carbon neighbour (C5'), the 3' oxygen on one with two (C3').
bool IsSugarOxygen(const atom& o, int carbons_of_carbon) {
  if (!AllSingle(o) || CountNeighbours(o, 6) != 1 || LinksOnward(o)) return false;
  for (const connection& c : o.cr_list)
    if (c.partner->el.GetAtomicNumber() == 6) return CountNeighbours(*c.partner, 6) == carbons_of_carbon;
  return false;
}

std::vector<sb_atom_template> ReadAtoms(const char* text) {
  std::istringstream in(text);
  sb_residue_template record;
  ReadModification(record, in);
  return record.atoms;
}

sb_residue_template ReadRecord(const char* text) {
  std::istringstream in(text);
  sb_residue_template record;
  ReadModification(record, in);
  return record;
}

std::vector<sb_residue_template> ReadResidues(const char* text) {
  std::istringstream in(text);
  std::vector<sb_residue_template> list;
  while ((in >> std::ws).peek() != std::char_traits<char>::eof()) {
    if (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      continue;
    }
    ReadResidue(in, list.emplace_back());
  }
  return list;
}

sequencebuilder MakeAminoAcidBuilder() {
  sequencebuilder b(kAminoAcids, "builder/amino.txt");
  b.main_atoms = ReadAtoms(kAminoMainChain);
  b.main_atoms[1].rule = AllSingle;  // CA
  std::istringstream torsions(kAminoTorsions);
  for (int i = 0; i < 3; ++i) ReadTorsionDefinition(torsions, b.main_tordefs.emplace_back());
  b.residues = ReadResidues(kAminoResidues);
  b.head_rules = {IsAminoHead};
  b.tail_rules = {IsAminoTail};
  b.mod[kInnerResidue] = ReadRecord(kAminoCarbonyl);
  b.mod[kFirstResidue] = ReadRecord(kAminoCarbonyl);
  b.mod[kLastResidue] = ReadRecord(kAminoCarboxylate);
  return b;
}

sequencebuilder MakeNucleicAcidBuilder() {
  sequencebuilder b(kNucleicAcids, "builder/nucleic.txt");
  b.main_atoms = ReadAtoms(kNucleicMainChain);
  // Sugar carbons: single bonds only; C5' has one carbon neighbour, C4' and C3' two and an oxygen.
  auto sugar_carbon = [](int carbons) {
    return [carbons](const atom& c) {
      return AllSingle(c) && CountNeighbours(c, 6) == carbons && CountNeighbours(c, 8) >= 1;
    };
  };
  b.main_atoms[1].rule = sugar_carbon(1);
  b.main_atoms[2].rule = sugar_carbon(2);
  b.main_atoms[3].rule = sugar_carbon(2);
  b.conn_atoms = ReadAtoms(kNucleicLink);
  b.residues = ReadResidues(kNucleotides);
  b.head_rules = {[](const atom& o) { return IsSugarOxygen(o, 1); }};
  b.tail_rules = {[](const atom& o) { return IsSugarOxygen(o, 2); }};
  b.mod[kInnerResidue] = ReadRecord(kPhosphateOxygens);
  b.mod[kFirstResidue] = ReadRecord(kPhosphateOxygens);
  b.mod[kLastResidue] = ReadRecord(kNoAtoms);
  return b;
}

}  // namespace

const sequencebuilder& AminoAcidBuilder() {
  static const sequencebuilder builder = MakeAminoAcidBuilder();
  return builder;
}

const sequencebuilder& NucleicAcidBuilder() {
  static const sequencebuilder builder = MakeNucleicAcidBuilder();
  return builder;
}

}  // namespace osprey::mm
