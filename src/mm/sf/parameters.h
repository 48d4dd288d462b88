// Parameters of the simplified protein force field: the tunable block (defaults compiled in), the table of the
// twenty residues (site atoms, masses, radii and the bonded constants that depend on one residue), the 37 site
// codes, and the tables keyed by a residue pair (main-chain torsion and peptide-dipole series) or a site pair
// (relative Lennard-Jones well depth). Units: nm, kJ/mol, radians; harmonic energies are k (x - x0)^2.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace osprey::mm {

// Residue letters; every table keyed by residue follows this order.
inline constexpr std::string_view kSfResidueLetters = "ARNDCQEGHILKMFPSTWYV";
inline constexpr int kSfSiteCodes = 37;

// Position of a letter in kSfResidueLetters, or -1.
int SfResidueIndex(char code);

struct sf_prm {
  double vdwr_scale = 1.325;
  double lj_fc = 1.225;
  double coul_scale = 1.0;
  double dipchg_scale = 0.5;
  double dip_size = 2.0;  // units of 0.077711 e nm
  double dipdip_scale = 4.0;
  double diel_n0 = 2.0;
  double diel_n2 = 1.0;  // nm^-2
  double diel_r0 = 2.0;
  double diel_b1 = 1.4;
  double diel_b2 = 1.96;
  double diel_rep = 0.0015;
  double lj_solv_np = 0.15;
  double lj_solv_p = 1.0;
  double lj_solv_q2 = 1.0;
  double sas_np = 4.0;
  double sas_p = 2.0;
  double sas_q2 = -12.0;
  double sas_step = 0.15;
  double angle_fc_scale = 0.85;
  double bt3_fs_scale = 0.75;
  double bt4_fs_scale = 0.5;
  double angle_rep = 0.035;
  // Titratable group classes: 0 carboxyl-type acid, 1 Cys/Tyr, 2 amine-type base, 3 His.
  std::array<double, 4> pka_a = {0.0744, 0.06, -0.0488, -0.0681};
  std::array<double, 4> pka_b = {-9.605, -1.505, 0.523, 2.593};
  std::array<double, 4> pka_c = {2.069, -0.629, -0.224, -0.272};
  // Group types: N-terminus, C-terminus, Arg, Asp, Cys, Glu, His, Lys, Tyr.
  std::array<double, 9> pka_ref = {7.83, 4.651, 11.5, 5.069, 9.5, 6.319, 6.088, 10.64, 10.81};
  std::array<bool, 9> pka_acid = {false, true, false, true, true, true, false, false, true};
  double pH = 7.0;
};

// What the force field knows of one residue kind. A value of -1 (or an empty list) means the residue has no such
// site or term.
struct SfResidue {
  char code;
  int nsite;
  std::array<std::vector<int>, 2> side_lists;  // template numbers of sites 1 and 2; the first carries the site
  std::array<float, 3> mass;                    // g/mol
  std::array<float, 3> radius;                  // nm
  double helix_constant, strand_constant;       // kJ/mol, of the secondary-structure constant
  std::array<double, 2> bond01, bond12;         // opt (nm), fc of the side-chain bonds
  std::array<double, 2> side_angle;             // opt (cosine), fc of the angle at site 1
  std::array<double, 2> orientation;            // opt (cosine), fc before scaling
  std::array<std::array<double, 6>, 3> azimuth;  // by state helix, strand, other; before scaling
};
const SfResidue& SfResidueOf(char code);  // throws for a letter outside the twenty

// Site code number 0..36 of (residue letter, site), or -1; and whether the code is polar.
int SfSiteCode(char code, int site);
bool SfSitePolar(int site_code);
std::string SfSiteCodeName(int site_code);  // "A0", "R2", ...

// The tables keyed by pairs, parsed once from rows of text: torsion rows "XY a1 a2 a3 b1 b2 b3", dipole rows
// "XY c1 c2 c3 s1 s2 s3 k d" and site-pair rows "X0 Y1 value". Missing keys stay empty, and a term that needs one
// throws an Error naming it.
struct SfPairTables {
  std::array<std::optional<std::array<double, 6>>, 400> torsion;
  std::array<std::optional<std::array<double, 8>>, 400> dipole;
  std::array<std::optional<double>, kSfSiteCodes * kSfSiteCodes> site_pair;  // both orders filled

  static SfPairTables Parse(std::span<const std::string_view> torsion_rows,
                            std::span<const std::string_view> dipole_rows,
                            std::span<const std::string_view> site_pair_rows);
  const std::array<double, 6>& Torsion(char first, char second) const;
  const std::array<double, 8>& Dipole(char first, char second) const;
  double SitePair(int code1, int code2) const;
};

// The rows that are shipped: only those known exactly (residue pairs AA, GG, GP, PP and VV; thirteen site pairs),
// so poly-Ala, poly-Gly and poly-Val can be computed and other proteins are refused by the first missing key.
const SfPairTables& ShippedSfPairTables();

// The distance-dependent dielectric eps(r) = rep / r^9 + 2 + 76 C / (1 + C), C = (r / R)^n, n = n0 + n2 r^2, and
// its exact derivative with respect to r (the exponent's dependence on r included).
struct SfDielectric {
  double eps;
  double deps;
};
SfDielectric SfScreening(double r, double R, double n0, double n2, double rep = 0.0);

}  // namespace osprey::mm
