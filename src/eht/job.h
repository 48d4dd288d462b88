// The records of one extended-Hueckel run: the geometry, the job's settings, the matrices and the result.
//
// Units: positions in Angstrom, angles in degrees, energies in eV, Slater exponents in inverse bohr. Atom, orbital and
// fragment numbers are 1-based in the job text and 0-based here. Orbitals are numbered atom by atom, within an atom
// the shells present in the order s, p, d, f (1, 3, 5 and 7 orbitals): s; px, py, pz; dx2-y2, dz2, dxy, dxz, dyz;
// fz3, fxz2, fyz2, fxyz, fz(x2-y2), fx(x2-3y2), fy(3x2-y2).
//
// Packed Hermitian layout: an n x n row-major array; for i < j the real part of (i, j) stands at (i, j) and its
// imaginary part at (j, i); the diagonal is real. A molecule's matrices have zeros below the diagonal.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"

namespace osprey {

enum class ShellKind { S = 0, P = 1, D = 2, F = 3 };
inline constexpr int kShellKinds = 4;
inline constexpr std::array<int, kShellKinds> kShellSize{1, 3, 5, 7};

// One valence shell: principal quantum number (0 = absent), Hii (eV), one or two Slater exponents with their
// coefficients. A d or f shell is double-zeta when c2 is not 0; s and p shells use zeta1 alone.
struct Shell {
  int n = 0;
  double hii = 0;
  double zeta1 = 0;
  double zeta2 = 0;
  double c1 = 0;
  double c2 = 0;
};

struct ZmatrixPlace {
  std::array<int, 3> ref{};  // distance, angle and dihedral references, 0-based
  double bondLength = 0;
  double alpha = 0;
  double beta = 0;
};

using Point3 = std::array<double, 3>;

struct EhtAtom {
  std::string symbol;
  bool varyParams = false;
  int whichAtom = 0;  // position in its input block, from 0
  int atNumber = 0;   // negative for a dummy atom, which has no orbitals
  int numValence = 0;
  Point3 loc{};
  ZmatrixPlace zmat;
  std::array<Shell, kShellKinds> shells{};
  // Charge iteration: A, B, C of the target Hii = A q^2 + B q + C for the s, p and d shells.
  std::array<std::array<double, 3>, 3> chgCoeffs{};
  // Muller iteration, per s, p, d shell: Hii coefficients k0..k6, exponent coefficients z0..z3, the first atom of a
  // group's initial occupations.
  std::array<std::array<double, 7>, 3> mullerHii{};
  std::array<std::array<double, 4>, 3> mullerZeta{};
  std::array<double, 3> mullerOcc{};

  const Shell& shell(ShellKind kind) const { return shells[static_cast<int>(kind)]; }
  Shell& shell(ShellKind kind) { return shells[static_cast<int>(kind)]; }
  bool IsDummy() const { return atNumber < 0; }
  int OrbitalCount() const;
};

struct GeomFrag {
  int centreAtom = 0;
  bool usingZmat = false;
  std::vector<EhtAtom> atoms;
};

struct EquivAtoms {
  std::vector<int> atoms;
};

struct EhtCell {
  int dim = 0;
  int numAtoms = 0;
  int numRawAtoms = 0;
  std::vector<EhtAtom> atoms;  // the atoms, then the lattice-vector end atoms
  std::vector<GeomFrag> geomFrags;  // newest first
  bool usingZmat = false;
  bool usingXtalCoords = false;
  std::vector<double> distanceMat;  // packed lower triangle, pair i <= j at j(j+1)/2 + i
  double numElectrons = 0;
  double charge = -1000;  // -1000: not given
  std::array<std::array<int, 2>, 3> tvects{};
  std::array<double, 6> xtalDefn{};
  std::array<int, 3> overlaps{};
  std::vector<EquivAtoms> equivAtoms;  // newest first
  std::array<Point3, 3> recipVects{};  // a*, b*, c* without 2 pi; for a chain a* is the unit vector along a
  // Set by the symmetry analysis: minus the molecule's centre (weighted by atomic number) and the principal axes;
  // until then no move and no turn, so that a geometry built before the analysis stays where it is.
  Point3 centringTranslation{};
  std::array<double, 9> princAxes{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

enum class ExecutionMode { Thin = 1, Fat = 6, Molecular = 27 };

// Print flags hold 0 or 1, with bit 0x40 asking for the transposed print.
inline constexpr int kTransposedBit = 0x40;

struct KPoint {
  Point3 loc{};
  double weight = 0;
  double numFilledBands = 0;
};

enum class ContributionKind { None = 0, Fmo = 1, Orbital = 2, Atom = 3 };

struct CoopTerm {
  ContributionKind type = ContributionKind::None;
  bool hamilWeighted = false;
  int which = 0;
  Point3 cellVect{};
  int contrib1 = 0;
  int contrib2 = 0;
};

// One curve: its terms in input order.
struct Coop {
  std::vector<CoopTerm> terms;
  double avgValue = 0;
};

struct ProjectedDos {
  ContributionKind type = ContributionKind::None;
  std::vector<int> contributions;
  std::vector<double> weights;
  double weightSum = 0;
};

struct SpecialPoint {
  Point3 loc{};
  std::string name;
};

struct BandInfo {
  int pointsPerLine = 0;
  std::vector<SpecialPoint> specialPoints;
};

struct FmoFrag {
  std::vector<int> atoms;
  double numElectrons = 0;
};

struct OverlapOff {
  ContributionKind type = ContributionKind::None;
  bool interCell = false;
  int which1 = 0;
  int which2 = 0;
};

struct OrbitalOccupation {
  int orbital = 0;
  double occup = 0;
};

struct WalshPrintItem {
  int type = 0;
  ContributionKind kind = ContributionKind::None;
  int which1 = 0;
  int which2 = 0;
};

// The job's settings, with the defaults the parser starts from.
struct EhtJob {
  std::string title;
  std::string filename;
  ExecutionMode executionMode = ExecutionMode::Fat;
  bool justGeom = false;
  bool avgProps = false;
  bool useSymmetry = false;
  bool findPrincAxes = false;
  bool varyZeta = false;
  bool doElecStat = false;
  bool weightedHij = true;
  bool dumpOverlap = false, dumpHamil = false, dumpSparse = false, dumpDistMat = false;
  int printDistanceMat = 0, printOPMat = 0, printROPMat = 0, printChgMat = 0, printReducedChgMat = 0;
  int printWavefunctions = 0, printNetChgs = 0, printOverlapMat = 0, printElectrostat = 0, printFermi = 0;
  int printHamilMat = 0, printEnergies = 0, printLevels = 0, printAvgOPMat = 0, printAvgROPMat = 0;
  bool noTotalDos = false;
  bool justAvgE = false;
  bool justMatrices = false;
  int printModOPMat = 0, printModROPMat = 0, printModNetChgs = 0;
  bool printOrbitalMap = false;
  int lineWidth = 80;
  bool diagWoOverlap = false;
  std::vector<WalshPrintItem> walshPrintItems;  // newest first
  std::vector<int> mosToPrint;
  double rho = 0;
  bool doChgIt = false;
  double closeNnContact = 2.5;
  int numAlternateOccups = 0;
  double alternateOccupStep = 0;
  std::vector<OrbitalOccupation> orbitalOccups;
  std::vector<KPoint> kpoints;
  bool useAutomaticKpoints = false, useHighSymmP = false;
  std::array<int, 3> pointsPerAxis{};
  double kOffset = 0.01;
  std::vector<FmoFrag> fmoFrags;
  int numFmoFrags = 0, numFcoFrags = 0;
  std::vector<ProjectedDos> projDos;
  std::vector<Coop> coops;
  bool doMoments = false;
  int numMoments = 4;
  int numWalshSteps = 1, numWalshVars = 0;
  std::vector<double> walshValues;
  std::optional<BandInfo> bandInfo;
  std::vector<OverlapOff> overlapsOff;
  double theConst = 1.75;
  double sparsifyValue = 0;
  double symmTol = 0.001;
  bool doMullerIt = false;
  double mullerMix = 0.2, mullerETol = 0.01, mullerZTol = 0.001;
  // Charge iteration settings; the cycle limit bounds the zeta and Muller iterations too.
  bool chgVariableStep = false;
  int chgMaxIterations = 100;
  double chgLambda = 0.1, chgDamp1 = 0.1, chgDamp2 = 0.25, chgDamp3 = 0, chgLampri = 0.25, chgTolerance = 0;
  double chgAdjust = 0;
  int numSymOps = 0;
  // Lines of the job that follow a PARAMETERS keyword and begin with "*": custom atom types.
  std::vector<std::string> customParameterLines;
  // Characters of the molecular orbitals under the symmetry operations found: operation i, orbital k at i * n + k.
  std::vector<double> characters;
};

// Results of the population analysis of the last solve; arrays are empty until an option needs them.
struct EhtProperties {
  std::vector<double> opMat, ropMat, chgMat, netChgs, modOPMat, modROPMat, modNetChgs;
  double fermiE = 0;
  double totalE = 0;
};

struct Eigenset {
  int dim = 0;
  std::vector<double> vectR;  // vector k at k*dim
  std::vector<double> vectI;
  std::vector<double> val;    // ascending
};

// Raw overlaps of one lattice translation (na, nb, nc): for each listed atom pair the block
// O(i, j) = <orbital i of the row atom moved by the translation | orbital j of the column atom>, row-major, at `offset`
// in the values. Pairs whose every overlap is negligible are not listed.
struct OverlapPairBlock {
  int rowAtom = 0, columnAtom = 0;
  std::size_t offset = 0;
};

struct OverlapCell {
  std::array<int, 3> cell{};
  std::vector<OverlapPairBlock> pairs;
};

// One cell for each translation of the overlap range, one of t and -t, in the order of CellImageIndex; the home cell
// comes first and lists only pairs with the row atom after the column atom.
struct OverlapCells {
  int n = 0;
  std::vector<int> firstOrbital, orbitalCount;  // per atom of the cell; -1 and 0 for a dummy atom
  std::vector<OverlapCell> cells;
  std::vector<double> values;
};

// What the averages keep of one k point: eigenvectors (vector m at m*n), charge matrix (row m for MO m), energies.
struct KPointData {
  std::vector<double> vectR, vectI, chgMat, energies;
  // With FMO fragments: the coefficients and the charge matrix in the fragment-orbital basis, laid out alike.
  std::vector<double> fmoVectR, fmoVectI, fmoChgMat;
};

// One level of one k point; `weight` is the k point's weight, `occupation` its electrons (0 to 2) once filled.
struct EnergyLevel {
  int k = 0;
  int mo = 0;
  double energy = 0;
  double weight = 0;
  double occupation = 0;
};

// The text lines one run writes.
struct EhtOutput {
  std::vector<std::string> report, parms, walsh, band, fmo;
};

// One point-symmetry element of the structure: the Cartesian matrix (new = matrix * old, row-major), the matrix of
// the d coefficients (dx2-y2, dz2, dxy, dxz, dyz), the axis or plane normal, and where it carries each atom.
struct EhtSymElement {
  enum class Type { Inversion = 0, Proper = 1, Improper = 2, Mirror = 3, Identity = 4 };
  Type type = Type::Identity;
  int order = 0;
  bool redundant = false;
  bool generated = false;
  std::array<double, 9> matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::array<double, 25> dMatrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  Point3 axis{};
  double angle = 0;
  std::vector<int> equivAtom;  // entry j: the atom onto whose place atom j goes; -1 for dummies
};

// The orbitals of one fragment: its own overlap (packed Hermitian, local numbering), eigenvectors (fragment orbital
// l at l * size), energies, and T(a, b) at a * size + b, local orbital a against fragment orbital b.
struct FragmentOrbitals {
  int size = 0;
  std::vector<int> firstLocal;  // per fragment atom; -1 for a dummy
  std::vector<double> overlap, hamiltonian;
  Eigenset eigenset;
  std::vector<double> tformR, tformI;
};

// The state of one run.
struct EhtRun {
  EhtCell cell;
  EhtJob details;
  EhtOutput out;
  int numOrbs = 0;
  std::vector<int> orbitalLookup;
  std::vector<EhtAtom> atomTypes;
  std::vector<double> overlap;      // molecular S, packed
  std::vector<double> hamiltonian;  // molecular H, packed
  Eigenset eigenset;
  std::vector<double> orbitalOccups;  // occupation of each molecular orbital
  std::vector<double> gross;          // gross population of each atomic orbital
  EhtProperties properties;
  double electrostaticE = 0, eHMOE = 0, totalE = 0;
  // The operations (in the order of `details.characters`) that are the mirror planes normal to x, y and z.
  std::array<std::optional<int>, 3> mirrorOperations{};
  std::vector<std::string> shownMessages;
  // Crystal runs and averages.
  OverlapCells overlapCells;
  std::vector<double> homeOverlap;  // the home cell's S, packed, as the averages read it
  std::vector<KPointData> kData;
  std::vector<EnergyLevel> levels;  // all levels of all k points, ascending
  std::vector<double> moments;
  bool failed = false;              // a step refused its work; the run goes on and ends as failed
  // Self-consistency: the previous step's orbital populations and net charges, the step counts, and whether an
  // iteration stopped at its cycle limit.
  std::vector<double> aoStore, lastCharge;
  int chgStepCount = 0, zetaCycleCount = 0, mullerCycleCount = 0;
  int chgStepsBeforeThisGeometry = 0;  // the charge steps of earlier Walsh steps, which MAX IT does not count
  bool notConverged = false;
  int walshStep = 0;
  // The symmetry elements found (see eht/symmetry.h).
  std::vector<EhtSymElement> symOps;
  // Walsh: the geometry before any substitution, taken at step 0.
  std::vector<EhtAtom> walshSaved;
  std::array<double, 6> walshSavedXtal{};
  std::vector<GeomFrag> walshSavedFrags;
  bool walshKeyWritten = false;
  std::vector<FragmentOrbitals> fragments;
  // The MO coefficients (MO k at k * n) and the charge matrix in the fragment-orbital basis of the last point.
  std::vector<double> fmoVectR, fmoVectI, fmoChgMat;

  void Append(std::string text) { out.report.push_back(std::move(text)); }
  // Shows a warning once per run; the run goes on.
  void Warn(const std::string& text);
};

// The parameter table: comment lines, then one line per element and shell.
struct EhtParameterTable {
  std::vector<std::string> lines;
};

// The table that comes with the program (see docs/guide/hueckel-parameters.md for where its values come from).
const EhtParameterTable& StandardEhtParameters();

struct EhtResult {
  bool ok = false;
  bool converged = true;  // false when an iteration stopped at its cycle limit
  std::vector<std::string> report, parms, walsh, band, fmo;
};

// Runs the job text through the engine. Messages after which the run goes on go to ShowMessage; a problem after which
// it cannot ends the run with ok false and its text shown.
EhtResult RunEhtJob(std::span<const std::string> jobLines, const EhtParameterTable& table, const Progress& progress);

// The most k points that one line of a band path may have.
inline constexpr int kEhtMostPointsPerLine = 100000;
// The levels of a whole band structure (k points times orbitals): each is a line of the report, some 50 bytes kept.
inline constexpr double kEhtMostBandLevels = 4e6;
// The values that the average properties keep of all k points together, 1 GB: each point keeps its levels, and
// unless only the energies are averaged its wave functions (real and imaginary) and charge matrix, which fragment
// orbitals double.
inline constexpr double kEhtMostKPointValues = 1.25e8;
inline double EhtValuesKeptPerKPoint(int orbitals, bool energiesOnly, bool fragments) {
  const double n = std::max(orbitals, 1);
  return n + (energiesOnly ? 0 : 3 * n * n * (fragments ? 2 : 1));
}

// Shown when a job that the checks let through still reaches past the engine's records; the fuzz target looks for it.
inline constexpr const char* kEhtInconsistentJob =
    "The job is inconsistent in a way the engine does not name; it was stopped. Check its atom counts and indices.";

}  // namespace osprey
