// The crystal side of an extended-Hueckel run: k-point sets, overlap cells and Bloch sums, the k-point loop, the pool
// of levels of all k points with its filling and averages, densities of states, COOP curves, band structures and the
// conversion of crystallographic input.
//
// Bloch sums S(k)(i, j) = sum over R of exp(-2 pi i k.R) <i, 0 | j, R> (the textbook's S(-k), as the report writes
// it), k in fractions of the reciprocal lattice vectors (no factor 2 pi), R in lattice vectors.
// Eigenvectors are those of H(k) c = E S(k) c, S-normalised, each with its largest component real and positive; the
// reports and the orbital block write their conjugates. A level of k point k holds 2 w_k / W electrons per cell, W
// the sum of the weights, and every average is normalised by W.
#pragma once

#include <span>
#include <vector>

#include "eht/engine.h"

namespace osprey {

// --- Lattice and k points ---

// Lattice vector i (0 = a), from the begin and end atoms of the cell's translation vectors.
Point3 CellLatticeVector(const EhtCell& cell, int i);
// a*, b*, c* into cell.recipVects (nothing for a molecule).
void CalcLatticeAxes(EhtCell& cell);
// Bit 1: a*.b* beyond tol; bit 2: a*.c*; bit 4: b*.c*. 0 for a chain.
int CheckForOrthogonalBasis(const EhtCell& cell, double tol);
// The 0 .. 0.5 mesh with its sign copies; counts beyond the dimension are set to 0. Counts of 1 are refused.
std::vector<Point3> GenKpointMesh(std::array<int, 3>& counts, bool highSymm, int dim, double offset);

// A point operation of the structure, a Cartesian 3 x 3 matrix applied as v' = xform v (row-major).
struct EhtSymOp {
  enum class Kind { Identity, Inversion, ProperRotation, ImproperRotation, Mirror };
  Kind kind = Kind::Identity;
  int order = 1;
  bool redundant = false;
  std::array<double, 9> xform{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// Merges the mesh points that the operations and time reversal map onto earlier ones. Weights of -1 mark duplicates
// and stay; merged points get 0. Returns the number of points kept.
int ReduceKpoints(const EhtCell& cell, std::span<const Point3> points, std::vector<double>& weights,
                  std::span<const EhtSymOp> ops, bool highSymm, double tol);
// The automatic k-point set of the job, replacing any listed set.
void GenAutoKpoints(EhtRun& run, std::span<const EhtSymOp> ops);
// Refuses `count` k points (`atLeast`: no fewer than that) whose average properties would keep more values than
// kEhtMostKPointValues, naming the K POINTS or K POINTS AUTO block.
void CheckKeptKPoints(const EhtRun& run, double count, bool atLeast);

// --- Overlap cells and Bloch sums ---

// Refuses overlap counts below 0 or above 1000 along a lattice vector, or of more than a million cells in all.
void CheckOverlapCounts(const EhtCell& cell);
// The overlap cells of the job's range; sets RHO when the job gives none and writes its line when `reportRho`.
OverlapCells BuildOverlapCells(EhtRun& run, bool reportRho);
// The index of translation (na, nb, nc) or of its opposite among the cells; -1 beyond the overlap range. The counts
// must have passed CheckOverlapCounts.
int OverlapCellIndex(const EhtCell& cell, const std::array<int, 3>& t);
// Raw overlaps O(i, j) of cell `index`, n x n; for the home cell the full symmetric S with 1 on the diagonal.
std::vector<double> DenseCellOverlap(const OverlapCells& cells, int index);
// S(k) in packed form: real parts on and above the diagonal, imaginary parts below.
std::vector<double> BuildOverlapKPacked(const OverlapCells& cells, const Point3& k);
// The Wolfsberg-Helmholz factors F (plain symmetric, Hii on the diagonal) of the job's K and weighting.
std::vector<double> FactorMatrix(const EhtRun& run);
// H(k) from a packed S(k) and F: F(i, j) S(i, j) off the diagonal, (K S(i, i) - (K - 1)) Hii on it.
std::vector<double> BuildHamiltonianKPacked(std::span<const double> packedS, std::span<const double> factors, int n,
                                            double k);
// Solves H c = E S c for packed Hermitian H and S. False when S is not positive definite.
bool SolveComplexGeneralized(std::span<const double> packedH, std::span<const double> packedS, int n, Eigenset& result);
// Every k point of the job: matrices, solve, the per-point reports and what the averages keep.
void LoopOverKPoints(EhtRun& run, const Progress& progress);

// --- Levels and averages ---

void StoreAvgPropInfo(EhtRun& run, int k);
void SortEnergyLevels(EhtRun& run);
// Fills the sorted levels with `electrons` per cell; returns the Fermi level and sets each k point's electron sum.
double FillEnergyLevels(EhtRun& run, double electrons);
// Average energy into properties.totalE and the average population of every orbital into orbitalOccups.
void AccumulateAvgOccupations(EhtRun& run);
void PrintAvgProperties(EhtRun& run);
void PrintAvgOPMatrix(EhtRun& run);
double SumOfWeights(const EhtRun& run);
// Consecutive levels whose energy lies within 0.001 eV of the group's first: [begin, end) ranges.
std::vector<std::array<std::size_t, 2>> GroupLevels(std::span<const EnergyLevel> levels);

// --- Densities of states and COOP ---

void GenTotalDos(EhtRun& run);
void GenProjDos(EhtRun& run);
// The value of one COOP term for one level.
double EvalCoop(const EhtRun& run, const CoopTerm& term, const EnergyLevel& level, std::span<const double> overlap);
// A term seen from the other cell when its translation points backwards.
void CanonicalizePairVector(CoopTerm& term);
void GenCoopCurves(EhtRun& run);
void EvalAvgCoops(EhtRun& run);

// --- Bands and crystallographic input ---

std::vector<Point3> GenBandKpointPath(const BandInfo& band);
void GenerateBandStructure(EhtRun& run);
// Fractional positions of the raw atoms and the lattice-vector end atoms into Cartesian ones, from a b c alpha beta
// gamma; the "# CRYSTAL SPECIFICATION" block when `report`.
void CrystalSpecToCartesian(EhtRun& run, bool report);

}  // namespace osprey
