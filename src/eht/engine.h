// The steps of an extended-Hueckel run, each a free function over the run's records. RunEhtJob (job.h) calls them in
// order; they are declared here so that each can be tested alone.
#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eht/job.h"

namespace osprey {

// --- Reading lines ---

// The next line of `lines` from `cursor`, trimmed, skipping empty lines and lines that begin with ";". Returns 0 when
// more elements follow the one delivered, -1 when none do; the last element thus comes with -1, and a call at the end
// leaves `line` unchanged.
int GetNextInputLine(std::span<const std::string> lines, std::string& line, std::size_t& cursor);

// --- Input ---

// Reads the whole job into run.cell and run.details and writes the first reports. Throws Error when the job cannot run.
void ParseEhtInput(EhtRun& run, std::span<const std::string> lines, const EhtParameterTable& table);

// Numbers and ranges separated by commas, as typed ("1-3,7").
std::vector<int> ParseIntegerString(std::string_view text);

// A number typed into the job, read whole as ReadTypedNumber and ReadTypedInteger read it ("1/3", "0,5" and "1D-2" are
// numbers; "abc" and "4x" are none). A field that holds no number where one belongs (a word, or "=2.0" behind a
// keyword) is refused, quoting its line; a count may be typed as "2.0" but not as "2.5". An empty field reads as 0, as
// a value left off the end of a block line does, unless the value is `required`.
double JobNumber(std::string_view field, std::string_view line, bool required = false);
int JobInteger(std::string_view field, std::string_view line, bool required = false);

// Refuses counts and indices that the later steps would use outside their arrays, naming the input line.
void ValidateParsedJob(const EhtRun& run);

// --- Parameters ---

void FillAtomicParms(EhtRun& run, std::vector<EhtAtom>& atoms, int count, const EhtParameterTable& table);
// Normalises c1 and c2 of a double-zeta shell with principal quantum number n.
void NormaliseDoubleZeta(int n, double z1, double z2, double& c1, double& c2);
void PrintAtomicParms(EhtRun& run, std::span<const EhtAtom> atoms, bool print);
void PrintAtomicPositions(EhtRun& run, std::span<const EhtAtom> atoms, bool usingZmat, bool usingXtalCoords);

// --- Geometry ---

int FindAtom(std::span<const EhtAtom> atoms, int number);
void ZmatrixToCartesian(EhtRun& run, std::vector<EhtAtom>& atoms, int numAtoms, int extra, bool print);
// The cell's own Z-matrix again (each Walsh step): its atoms and lattice-vector end atoms, also once fragment atoms
// stand between them.
void CellZmatrixToCartesian(EhtRun& run, bool print);
void ProcessGeomFrags(EhtRun& run);
// Refuses a geometry that puts an atom (or a lattice-vector end) at an infinite or undefined place, as an angle
// or distance beyond every number does.
void CheckFinitePositions(const EhtRun& run);
// Refuses two atoms (dummies aside) closer than 0.1 A, within the cell or across a face to a neighbouring cell.
void CheckAtomsApart(const EhtRun& run);
// Lattice vectors A against their images B; `correspondence` row i for B[i]. True when all match.
bool MatchVectorsWithTolerance(std::span<const Point3> a, std::span<const Point3> b, int dim,
                               std::array<std::array<double, 3>, 3>& correspondence, double tol);
// map[j] = i when atom i's image P[i] lands on atom j of Q (within a lattice translation); -1 for dummies.
bool MapEquivalentAtoms(std::span<const Point3> images, std::span<const Point3> positions,
                        std::span<const Point3> lattice, int dim, std::span<const EhtAtom> atoms,
                        std::vector<int>& map, double tol);
// True when Q plus a translation of at most one lattice vector along each of the `dim` axes lands on P (the plain
// position first); `translation` then holds the coefficients.
bool MatchPositionInLattice(const Point3& p, const Point3& q, std::span<const Point3> lattice, int dim,
                            std::array<int, 3>& translation, double tol);

// --- Overlaps ---

// A_k and B_k for k = 0..maxcal at distance r (bohr).
void SlaterAuxIntegrals(std::span<double> a, std::span<double> b, double zeta1, double zeta2, double r, int maxcal);
double OverlapInLocalFrame(std::span<const double> a, std::span<const double> b, double zeta1, double zeta2,
                           double r, int l1, int l2, int m, int n1, int n2);
// sigma, pi, delta, phi overlaps of shell l1 of atom1 with shell l2 of atom2 at r bohr.
std::array<double, 4> CalcAtomPairOverlap(const EhtAtom& atom1, const EhtAtom& atom2, double r, int l1, int l2);

// Direction of a bond from the column atom to the row atom, and the rows of the rotation of each shell.
struct BondFrame {
  double cosPhi = 1, sinPhi = 0, sinTheta = 0, cosTheta = 1;
};
BondFrame MakeBondFrame(const Point3& d);
// Row k, column mu: the coefficient of crystal orbital mu in bond-frame component k of shell l.
std::vector<double> RotationRows(int l, const BondFrame& frame);
// The (2la+1) x (2lb+1) overlaps of shell la of the row atom with shell lb of the column atom, row-major.
std::vector<double> ShellPairBlock(int la, int lb, const std::array<double, 4>& bondOverlaps, const BondFrame& frame);

// Fills the n x n block of atoms moved by t (rows) against the home atoms (columns). With lowerOnly only pairs P > Q
// are filled and the block stays raw; otherwise every pair, turned into the sum-and-difference form.
void CalcCellOverlaps(const EhtRun& run, std::vector<double>& block, bool lowerOnly, const Point3& t);
void ZeroOverlaps(const EhtRun& run, std::vector<double>& block, bool home);
// The molecule's S in packed form: diagonal 1, overlaps above the diagonal, zeros below.
void BuildMolecularOverlap(EhtRun& run);
std::array<int, 2> GetAtomOrbitalRange(const EhtRun& run, int atom);

// --- Hamiltonian and solve ---

double WolfsbergHelmholzFactor(double hi, double hj, double k, bool weighted);
std::vector<double> OrbitalHii(const EhtRun& run);
void BuildMolecularHamiltonian(EhtRun& run);
// Solves H c = E S c for real packed H and S. False when S is not positive definite.
bool SolveGeneralizedEigenproblem(std::span<const double> h, std::span<const double> s, int n, Eigenset& result);
// Parameters far out of range (an Hii of -1e308) overflow H: levels that are no finite energy end the run, named by
// `where` ("at k point 3").
void RequireFiniteLevels(const Eigenset& levels, std::string_view where);

// --- Populations and reports ---

void SparsifyHermitianPacked(std::vector<double>& matrix, int n, double threshold);
void SparsifyMatrix(std::vector<double>& matrix, double threshold);

// Fills the levels with `electrons`, shares a degenerate HOMO's electrons, then applies the job's orbital-occupation
// overrides unless `applyOverrides` is false (fragment levels).
void CheckHomoDegeneracy(EhtRun& run, std::vector<double>& occupations, double electrons, const Eigenset& eigenset,
                         bool applyOverrides = true);
void CalcMullikenPopulations(const EhtRun& run, std::span<const double> s, std::span<const double> occupations,
                             const Eigenset& eigenset, std::vector<double>& op, std::vector<double>& net,
                             std::vector<double>& gross);
std::vector<double> SumAtomPopulations(const EhtRun& run, std::span<const double> op);
void ModifiedMullikenSplit(const EhtRun& run, std::span<const double> p, std::vector<double>& q,
                           std::vector<double>& charges);
std::vector<double> MultMatrixVectors(std::span<const double> s, int n, const Eigenset& eigenset);
void PrintWavefunctionsAndMulliken(EhtRun& run);
// The imaginary parts of the wave functions as the reports write them. The eigensets hold the solutions c of
// H c = E S c; the written vectors are their conjugates, which solve the transposed problem, so a printed imaginary
// part is -Im c.
std::vector<double> WrittenImaginaryParts(const Eigenset& eigenset);

void PrintLabeledMatrix(EhtRun& run, std::span<const double> m, int rows, int cols, bool transposed,
                        double threshold, int lineWidth);
void PrintOrbitalMatrix(EhtRun& run, std::span<const double> m, int rows, int cols, double threshold,
                        bool transposed, int labelMode, int lineWidth);
// The overlap and Hamiltonian matrices where the job asks for them, titled S(R) and H(R) in real space or S(K) and H(K)
// at a k point (`space` 'R' or 'K').
void PrintOverlapAndHamiltonian(EhtRun& run, char space);
void PrintAtomMatrix(EhtRun& run, std::span<const double> packed, int rows, int cols, const char* title,
                     const std::vector<std::string>* labels, int lineWidth);
std::string MapOrbNumToName(EhtRun& run, int orbital);
std::string CenterTextString(EhtRun& run, const std::string& text, int width);
std::string LeftJustifyTextString(EhtRun& run, const std::string& text, int width);
int CellImageIndex(const std::array<int, 3>& overlaps, const Point3& t);
// A sparse text dump of an n x n matrix whose triangles hold paired values (the real and imaginary parts of a packed
// Hermitian matrix): n, the count of non-zero positions, the count of each row, the values of every non-zero position
// row by row ("upper lower", or "value 0.0" on the diagonal), then the column of each. A pair is non-zero when either
// value exceeds the threshold in magnitude.
void PrintSparseMatrix(std::vector<std::string>& lines, std::span<const double> m, int n, double threshold);
// The n x n doubles of a matrix as raw bytes in machine order, in one write.
void WriteRaw(std::ostream& out, std::span<const double> m, int n);
// Fills the cell's distance matrix; prints it, and for a crystal the short contacts with neighbour cells, when asked.
void PrintDistanceMatrix(EhtRun& run);
void PrintLatticeParameters(EhtRun& run);

// --- Orbitals for the surfaces ---

// Rebuilds run.out.parms: the atom types, then the orbitals of MO PRINT for this k point and Walsh step (from 0).
void WriteParmsAndMos(EhtRun& run, const Eigenset& eigenset, int kIndex, int walshStep);

// --- Checks, lookup, electrons ---

void CheckInputConsistency(EhtRun& run);
void BuildOrbitalLookupTable(EhtRun& run);
// The atoms of the whole geometry, as the atom numbers of a job count them: the cell's own, then the atoms of its
// geometry fragments, which stand behind them even before they are placed.
int GeometryAtomCount(const EhtCell& cell);
double ChargeToNumElectrons(EhtRun& run);

// --- Self-consistent parameters ---

// The block after CHARGE ITER: settings, the varied atoms and the charge coefficients (sets the defaults first).
void ParseChargeIteration(EhtRun& run, std::span<const std::string> lines, std::size_t& cursor);
// `count` charge-coefficient lines: a symbol and A, B, C of the s, p and d shells; whole symbols match.
void ParseChargeIterLine(EhtRun& run, std::span<const std::string> lines, std::size_t& cursor, int count);
// Refuses a varied atom that no coefficient line names, and a cycle limit below 1.
void CheckChargeIteration(const EhtRun& run);
// One charge step from the average orbital populations of the cycle; true when no further cycle is needed.
bool ChargeIterationStep(EhtRun& run, std::span<const double> occupations);
// Net charge of every atom from the average orbital populations in run.orbitalOccups.
std::vector<double> AverageNetCharges(const EhtRun& run);
// One zeta cycle from the cycle's net charges (or only a reset); true when converged or at the cycle limit.
bool UpdateZetas(EhtRun& run, std::span<const double> charges, bool reset, double tolerance);
// The block after MULLER PARMS: groups of atoms with their coefficient lines.
void ParseMullerParms(EhtRun& run, std::span<const std::string> lines, std::size_t& cursor);
void MullerFitParameters(EhtAtom& atom);
// Hii and exponent of each shell that the atom's form computes, from shell occupations s, p, d.
void MullerEvalParameters(const EhtAtom& atom, double s, double p, double d, std::array<double, 3>& hii,
                          std::array<double, 3>& zeta);
bool MullerIterationStep(EhtRun& run, std::span<const double> occupations);

// --- Walsh series ---

// `values.size()` values from first to last by repeated addition of the step.
void FillWalshValues(std::span<double> values, double first, double last);
// Refuses references to Walsh variables the job does not have, and print items outside the atoms or orbitals.
void CheckWalshReferences(const EhtRun& run);
// The geometry of step s from the geometry as read, with its report when asked.
void WalshUpdate(EhtRun& run, int step, bool report);
// The key of the columns at the first call, then one row for the step into run.out.walsh.
void WalshOutput(EhtRun& run, int step);

// --- Fragment orbitals ---

// Refuses fragments that do not hold every orbital exactly once.
void CheckFragments(const EhtRun& run);
// Each fragment's matrices from the molecule's S and H (packed), its orbitals and their transformation; the FMO
// analysis block of the report.
void SetUpFragments(EhtRun& run, std::span<const double> s, std::span<const double> h);
// The molecule's orbitals, overlap, populations and charge matrix in the basis of the fragment orbitals.
void PostprocessFragments(EhtRun& run, bool fco);
// The orbitals of the molecule that belong to a fragment, in the fragment's local order.
std::vector<int> FragmentOrbitalList(const EhtRun& run, const FmoFrag& frag);
// Where fragment orbital `global` lies: its fragment and its number within it; nullopt beyond the last fragment.
std::optional<std::pair<int, int>> LocateFragmentOrbital(const EhtRun& run, int global);
// The fragment-orbital occupations of the filled levels and each FMO fragment's net charge ("# Fragment MO
// Occupations", "# AVERAGE FRAGMENT NET CHARGES").
void CalcAvgFmoOccups(EhtRun& run);

// --- Energies ---

std::vector<double> AOOccupations(const EhtRun& run);
void EvalElectrostatics(EhtRun& run);
double SlaterShellPotential(int n, double zeta, double r);
// The energy of the cell's electrons put two by two into the lowest atomic levels (the Hii of each s, p and d
// orbital of the atoms), the last level taking what is left.
double FillAtomicLevels(const EhtRun& run);

}  // namespace osprey
