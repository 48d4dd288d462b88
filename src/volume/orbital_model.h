// Molecular orbitals of an extended-Hueckel result as functions of space: Slater-type radial parts, tabulated, times
// real angular factors, summed over the atoms with each orbital's coefficients.
//
// The MO lines (eht/mo_block.cpp writes them): "#begin_parms", one line of 19 fields an atom type (symbol, then n,
// exponent, Hii for s and p, and n, exponent 1, Hii, c1, exponent 2, c2 for d and f), "#end_parms", "#Num_AOs n",
// "#Num_MOs m", m descriptor lines (the MO number first), then m blocks "#begin_mo" ... "#end_mo" holding "; atom"
// lines, each followed by the coefficients of all of that atom's orbitals, shells in the order s, p, d, f.
//
// Units: positions in angstrom; exponents in inverse bohr, used at 1.5 times their value, as the lobes were always drawn.
#pragma once

#include <string>
#include <vector>

#include "base/vector3.h"
#include "model/mol_data.h"

namespace osprey {

// A shell's radial function at 10000 distances from 0 to 5 A, looked up by the nearest.
struct RadialTable {
  static constexpr int kPoints = 10000;
  static constexpr double kReach = 5.0;  // angstrom
  static constexpr double kStep = kReach / kPoints;
  std::vector<double> values;
};

// Angular factors, in the order s; px, py, pz; dx2-y2, dz2, dxy, dxz, dyz.
enum class Angular { S, Px, Py, Pz, Dx2y2, Dz2, Dxy, Dxz, Dyz };

struct CentreOrbital {
  Angular angular = Angular::S;
  int table = 0;                     // into OrbitalModel::tables
  std::vector<double> coefficients;  // one a block
};

struct OrbitalCentre {
  Vector3 position;
  std::vector<CentreOrbital> orbitals;  // s, p and d; f orbitals take no part
};

struct OrbitalModel {
  std::vector<RadialTable> tables;
  std::vector<OrbitalCentre> centres;  // one a record atom, in list order
  std::vector<int> moNumbers;          // of each block, from 1, as the descriptors say
};

// The radial function of one Slater shell at r bohr: sqrt((2z)^(2n+1)) / (4 pi sqrt((2n)!)) r^(n-1) exp(-z r),
// or c1 and c2 times two such terms for a double-zeta shell.
double SlaterRadial(int n, double r, double zeta1, double zeta2, double c1, double c2);

// Reads the lines for the atoms of `record` (in the step shown); an atom whose element has no parameter line has no
// orbitals. Throws Error when the lines hold no parameters, an announced block is missing or cut off, or a block names
// an atom that the record does not have.
OrbitalModel ReadMoLines(const std::vector<std::string>& lines, const molData& record);

// The block of orbital `number` (from 1), if the lines hold it.
std::optional<int> BlockOfOrbital(const OrbitalModel& model, int number);

// psi of block `mo` at `point`.
double EvaluateOrbital(const OrbitalModel& model, int mo, const Vector3& point);

}  // namespace osprey
