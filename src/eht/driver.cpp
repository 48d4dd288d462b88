// One extended-Hueckel run: parse, geometry, k points, overlaps, Hamiltonian, solve, averages and reports.
#include <cmath>
#include <memory>
#include <new>

#include "base/text.h"
#include "eht/crystal.h"
#include "eht/symmetry.h"

namespace osprey {

namespace {

void PrintOrbitalCount(EhtRun& run) {
  run.Append("\n");
  run.Append("; Number of orbitals\n");
  run.Append(Sprintf("#Num_Orbitals: %d\n", run.numOrbs));
  if (!run.details.printOrbitalMap) return;
  run.Append("\n");
  run.Append("; Orbital Mapping\n");
  for (int i = 0; i < run.numOrbs; ++i) run.Append(Sprintf("%d \t ", i + 1) + MapOrbNumToName(run, i) + "\n");
}


// The exponents and coefficients that the overlaps depend on; while they stay, a new cycle reuses S.
std::vector<double> OverlapInputs(const EhtRun& run) {
  std::vector<double> v;
  for (const EhtAtom& atom : run.cell.atoms)
    for (const Shell& shell : atom.shells) v.insert(v.end(), {shell.zeta1, shell.zeta2, shell.c1, shell.c2});
  return v;
}

// The molecule's single point: matrices, solve, wave functions and populations. `overlapKept` says that S of the
// previous cycle still holds.
void SolveMolecule(EhtRun& run, const Progress& progress, bool overlapKept, std::vector<double>& rawOverlap) {
  const EhtJob& job = run.details;
  if (!overlapKept || rawOverlap.empty()) {
    BuildMolecularOverlap(run);
    rawOverlap = run.overlap;
  } else {
    run.overlap = rawOverlap;
  }
  const bool fragments = job.numFmoFrags != 0 || job.numFcoFrags != 0;
  if (fragments) {
    // The fragment blocks of the full matrices, with zeros below the diagonal taken as the imaginary parts.
    BuildMolecularHamiltonian(run);
    SetUpFragments(run, run.overlap, run.hamiltonian);
  }
  BuildMolecularHamiltonian(run);
  ReportProgress(progress, 0.3);
  if (job.sparsifyValue > 0) SparsifyHermitianPacked(run.overlap, run.numOrbs, job.sparsifyValue);
  run.homeOverlap = run.overlap;
  PrintOverlapAndHamiltonian(run, 'R');
  if (job.justMatrices) return;
  std::vector<double> identity;
  if (job.diagWoOverlap) {
    identity.assign(std::size_t(run.numOrbs) * run.numOrbs, 0.0);
    for (int i = 0; i < run.numOrbs; ++i) identity[std::size_t(i) * run.numOrbs + i] = 1.0;
  }
  if (!SolveGeneralizedEigenproblem(run.hamiltonian, job.diagWoOverlap ? identity : run.overlap, run.numOrbs,
                                    run.eigenset))
    throw Error("Problems in the diagonalization, try more overlaps.");
  RequireFiniteLevels(run.eigenset, "of the molecule");
  ReportProgress(progress, 0.8);
  if (!job.justAvgE) {
    PrintWavefunctionsAndMulliken(run);
    if (job.numFmoFrags) PostprocessFragments(run, false);
    if (job.numFcoFrags) PostprocessFragments(run, true);
  } else if (job.doElecStat) {
    // The energy partition weighs the levels by their occupations, which the reports left out would have filled.
    run.orbitalOccups.assign(run.numOrbs, 0.0);
    CheckHomoDegeneracy(run, run.orbitalOccups, run.cell.numElectrons, run.eigenset);
  }
  if (job.avgProps) StoreAvgPropInfo(run, 0);
  if (!job.mosToPrint.empty() && !job.justAvgE) WriteParmsAndMos(run, run.eigenset, 0, run.walshStep);
  if (job.doElecStat) {
    EvalElectrostatics(run);
    run.Append("\n");
    run.Append("; Energy Partitioning:\n");
    run.Append(Sprintf("\t        extended Hueckel Energy: %lg eV\n", run.eHMOE));
    run.Append(Sprintf("\t Electrostatic Repulsion Energy: %lg eV\n", run.electrostaticE));
    run.Append(Sprintf("\t                   Total Energy: %lg eV\n", run.totalE));
  }
}

// The k points of a crystal; FAT keeps the overlap cells of the geometry, THIN makes them again at every point.
void SolveCrystal(EhtRun& run, const Progress& progress, bool overlapKept) {
  if (run.details.executionMode == ExecutionMode::Fat && !(overlapKept && !run.overlapCells.cells.empty())) {
    run.overlapCells = BuildOverlapCells(run, true);
    const std::vector<double> home = DenseCellOverlap(run.overlapCells, 0);
    const std::size_t n = run.numOrbs;
    run.homeOverlap.assign(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i; j < n; ++j) run.homeOverlap[i * n + j] = home[i * n + j];
  }
  LoopOverKPoints(run, progress);
}

const char* CoopLineFormat(ContributionKind kind) {
  switch (kind) {
    case ContributionKind::Atom: return "(%d) Between atoms %s%d and %s%d: %lf\n";
    case ContributionKind::Orbital: return "(%d) Between orbitals %d and %d: %lf\n";
    case ContributionKind::Fmo: return "(%d) Between fmo's %d and %d: %lf\n";
    default: return nullptr;
  }
}

void PrintCoopAverages(EhtRun& run) {
  run.Append("\n");
  run.Append("; Average Values of COOP's\n");
  for (const Coop& curve : run.details.coops) {
    const CoopTerm& t = curve.terms.front();
    if (t.type == ContributionKind::Atom)
      run.Append(Sprintf(CoopLineFormat(t.type), t.which, run.cell.atoms[t.contrib1].symbol, t.contrib1 + 1,
                         run.cell.atoms[t.contrib2].symbol, t.contrib2 + 1, curve.avgValue));
    else if (CoopLineFormat(t.type))
      run.Append(Sprintf(CoopLineFormat(t.type), t.which, t.contrib1 + 1, t.contrib2 + 1, curve.avgValue));
  }
}

void AlternateOccupations(EhtRun& run) {
  const EhtJob& job = run.details;
  run.Append(Sprintf("\n;%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%\n"));
  run.Append("\n# ALTERNATE OCCUPATION ANALYSIS\n");
  run.Append(Sprintf("%d Alternate Occupations were done\n", job.numAlternateOccups));
  for (int p = 0; p <= job.numAlternateOccups; ++p) {
    const double electrons = run.cell.numElectrons + p * job.alternateOccupStep;
    run.properties.fermiE = FillEnergyLevels(run, electrons);
    AccumulateAvgOccupations(run);
    run.Append("\n");
    run.Append(Sprintf("#NUM_ELECTRONS_PER_CELL: %lf\n", electrons));
    run.Append(Sprintf("#Fermi_Energy:  %lf\n", run.properties.fermiE));
    PrintAvgProperties(run);
    if (!job.coops.empty()) EvalAvgCoops(run);
    if (job.numFmoFrags != 0) CalcAvgFmoOccups(run);
    if (!job.coops.empty()) PrintCoopAverages(run);
  }
  run.properties.fermiE = FillEnergyLevels(run, run.cell.numElectrons);
  AccumulateAvgOccupations(run);
}

void ConvergedReports(EhtRun& run) {
  const EhtJob& job = run.details;
  PrintAtomicParms(run, std::span(run.cell.atoms).first(run.cell.numAtoms), true);
  if (job.printAvgOPMat || job.printAvgROPMat) PrintAvgOPMatrix(run);
  if (!(job.noTotalDos && job.justAvgE)) {
    GenTotalDos(run);
    if (!job.projDos.empty()) GenProjDos(run);
    run.Append("# END OF DOS\n\n");
  }
  if (!job.coops.empty()) GenCoopCurves(run);
  const int nk = int(job.kpoints.size());
  run.Append("\n");
  run.Append(Sprintf(";  The Fermi Level was determined for %d K points based on\n", nk));
  run.Append(Sprintf(";     an ordering of %d crystal orbitals occupied by %lf electrons\n", nk * run.numOrbs,
                     run.cell.numElectrons));
  run.Append(Sprintf(";      in the unit cell (%lf electrons total)\n", nk * run.cell.numElectrons));
  run.Append(Sprintf("#Fermi_Energy:  %lf\n", run.properties.fermiE));
  if (job.doMoments && !run.moments.empty()) {
    run.Append("; Moments Analysis\n");
    run.Append(";  Moments are normalized by the 0th moment and\n");
    run.Append(";   referenced to the 1st\n");
    run.Append("Moment \t Value\n");
    for (std::size_t j = 0; j < run.moments.size(); ++j) run.Append(Sprintf("%d \t %8.4lg\n", int(j), run.moments[j]));
  }
  PrintAvgProperties(run);
  if (job.numAlternateOccups != 0) AlternateOccupations(run);
  else if (!job.justAvgE) {
    if (job.numFmoFrags != 0) CalcAvgFmoOccups(run);
    if (!job.coops.empty()) PrintCoopAverages(run);
  }
}

// The levels of all k points sorted and filled; THIN keeps nothing to average.
bool FillLevels(EhtRun& run) {
  if (run.details.executionMode == ExecutionMode::Thin) {
    ShowMessage("THIN mode properties calculations aren't implemented yet.");
    run.failed = true;
    return false;
  }
  SortEnergyLevels(run);
  run.properties.fermiE = FillEnergyLevels(run, run.cell.numElectrons);
  AccumulateAvgOccupations(run);
  return true;
}

// One Walsh step: cycles of the whole calculation until the zeta, charge and Muller iterations agree to stop.
void SelfConsistentCycles(EhtRun& run, const Progress& progress) {
  EhtJob& job = run.details;
  const bool molecular = job.executionMode == ExecutionMode::Molecular;
  std::vector<double> rawOverlap, overlapInputs;
  run.overlapCells = {};
  // The Muller cycles and the charge steps are bounded for each geometry: a later Walsh step gets the whole limit
  // again.
  run.mullerCycleCount = 0;
  run.chgStepsBeforeThisGeometry = run.chgStepCount;
  for (int pass = 0;; ++pass) {
    run.kData.clear();
    const std::vector<double> inputs = OverlapInputs(run);
    const bool kept = pass > 0 && inputs == overlapInputs;
    overlapInputs = inputs;
    if (molecular) SolveMolecule(run, progress, kept, rawOverlap);
    else SolveCrystal(run, progress, kept);
    if (job.justMatrices || !job.avgProps) return;
    if (!FillLevels(run)) return;
    const bool zetaDone = molecular && job.varyZeta
                              ? UpdateZetas(run, AverageNetCharges(run), false, run.cell.numAtoms * 0.0001)
                              : true;
    bool chargeDone = true;
    if (job.doChgIt) chargeDone = ChargeIterationStep(run, run.orbitalOccups);
    else if (job.doMullerIt) {
      PrintAvgProperties(run);
      chargeDone = MullerIterationStep(run, run.orbitalOccups);
    }
    if (zetaDone && chargeDone) break;
  }
  ConvergedReports(run);
}

// Requests that the crystal steps would otherwise meet too late or read outside their data.
void CheckCrystalRequests(const EhtRun& run) {
  const EhtJob& job = run.details;
  const bool molecular = job.executionMode == ExecutionMode::Molecular;
  // Without k points the k-point loop computes nothing; only a band structure or the geometry alone remain to do.
  // (Average properties without k points are refused by the consistency checks.)
  if (!molecular && job.kpoints.empty() && !job.justGeom && !job.bandInfo && !job.avgProps)
    throw Error("The crystal job has no k points, so nothing would be computed: give them in a K POINTS block "
                "(count, then one line of fractions and weight each) or ask for a mesh with K POINTS AUTO.");
  if (job.doMoments && job.numMoments < 1)
    throw Error(Sprintf("NUM MOMENTS: %d moments; give at least 1.", job.numMoments));
  if (job.bandInfo) {
    if (molecular) throw Error("BAND: a band structure needs a lattice (a FAT or THIN job).");
    if (job.bandInfo->pointsPerLine < 1 || job.bandInfo->pointsPerLine > kEhtMostPointsPerLine)
      throw Error(Sprintf("BAND: %d points per line; give 1 to %d.", job.bandInfo->pointsPerLine,
                          kEhtMostPointsPerLine));
    if (job.bandInfo->specialPoints.size() < 2)
      throw Error("BAND: a band structure needs at least two special points.");
    const double points = double(job.bandInfo->specialPoints.size() - 1) * job.bandInfo->pointsPerLine + 1;
    const double levels = points * std::max(run.numOrbs, 1);
    if (levels > kEhtMostBandLevels)
      throw Error(Sprintf("BAND: %zu special points of %d points a line make %.0f k points of %d levels each, "
                          "%.0f levels in all; a band structure takes at most %.0f. Give fewer points a line.",
                          job.bandInfo->specialPoints.size(), job.bandInfo->pointsPerLine, points, run.numOrbs,
                          levels, kEhtMostBandLevels));
  }
  if (!molecular && !job.coops.empty()) CheckOverlapCounts(run.cell);
  CheckKeptKPoints(run, double(job.kpoints.size()), false);
  for (const Coop& curve : job.coops)
    for (const CoopTerm& term : curve.terms) {
      const Point3& v = term.cellVect;
      bool whole = true;
      for (double x : v) whole = whole && std::abs(x) <= 1e6 && x == std::trunc(x);
      const std::array<int, 3> t = whole ? std::array<int, 3>{int(v[0]), int(v[1]), int(v[2])} : std::array<int, 3>{};
      const bool inRange = molecular ? t == std::array<int, 3>{0, 0, 0} : OverlapCellIndex(run.cell, t) >= 0;
      if (!whole || !inRange)
        throw Error(Sprintf("COOP %d: the translation (%g %g %g) lies outside the overlap range of the job.",
                            term.which, v[0], v[1], v[2]));
    }
}

void Run(EhtRun& run, std::span<const std::string> jobLines, const EhtParameterTable& table,
         const Progress& progress) {
  run.Append("#EHT_OUTPUT version: 3\n");
  run.Append("\n");
  try {
    ParseEhtInput(run, jobLines, table);
  } catch (const Error& error) {
    throw Error(std::string{error.what()} + "\nAborting because of error!");  // one box, with the reason first
  }
  EhtJob& job = run.details;
  EhtCell& cell = run.cell;
  // Without an orbital there are no levels: the run would end with a total energy of 0 as if it had computed one.
  if (run.numOrbs == 0 && !job.justGeom)
    throw Error("The job has no atoms with orbitals, so nothing would be computed: give its atoms in a GEOMETRY "
                "block (the number of atoms, then one line of number, symbol and x y z each).");
  job.filename = "eht_in";
  const bool molecular = job.executionMode == ExecutionMode::Molecular;
  const bool walsh = job.numWalshVars != 0;
  if (walsh) {
    CheckWalshReferences(run);
    // Without steps nothing is computed: the report ends after the orbital count.
    if (job.numWalshSteps > 0) {
      WalshUpdate(run, 0, false);
      CheckFinitePositions(run);
      CheckAtomsApart(run);
      FindWalshSymOps(run);
    }
  } else {
    if (cell.usingZmat) ZmatrixToCartesian(run, cell.atoms, cell.numAtoms, cell.dim, true);
    else if (cell.usingXtalCoords) CrystalSpecToCartesian(run, true);
    if (!cell.geomFrags.empty()) {
      ProcessGeomFrags(run);
      BuildOrbitalLookupTable(run);
    }
    CheckFinitePositions(run);
    CheckAtomsApart(run);
    if (job.useSymmetry) FindSymOps(run);
  }
  // A molecule keeps its one k point; the mesh only says that it has none to make.
  if (job.useAutomaticKpoints) {
    if (walsh && !molecular && job.numWalshSteps > 0) WalshUpdate(run, 0, false);
    GenAutoKpoints(run, KpointSymmetryOps(run));
  }
  CheckInputConsistency(run);
  ValidateParsedJob(run);
  CheckChargeIteration(run);
  CheckFragments(run);
  CheckCrystalRequests(run);
  PrintOrbitalCount(run);
  for (int step = 0; step < job.numWalshSteps; ++step) {
    run.walshStep = step;
    if (walsh) {
      WalshUpdate(run, step, true);
      CheckFinitePositions(run);
      CheckAtomsApart(run);
      UpdateZetas(run, {}, true, cell.numAtoms * 0.0001);
    }
    if (!molecular) {
      PrintLatticeParameters(run);
      CalcLatticeAxes(cell);
    }
    PrintDistanceMatrix(run);
    if (!job.justGeom) {
      SelfConsistentCycles(run, progress);
      if (job.bandInfo) GenerateBandStructure(run);
    }
    if (walsh) WalshOutput(run, step);
  }
}

}  // namespace

EhtResult RunEhtJob(std::span<const std::string> jobLines, const EhtParameterTable& table, const Progress& progress) {
  EhtResult result;
  std::unique_ptr<EhtRun> records;
  try {
    records = std::make_unique<EhtRun>();
  } catch (const std::bad_alloc&) {
    // Without its records the run has nowhere to go on to: it ends before the report is begun.
    ShowMessage("Can't allocate initial memory.");
    return result;
  }
  EhtRun& run = *records;
  try {
    Run(run, jobLines, table, progress);
    result.ok = !run.failed;
    result.converged = !run.notConverged;
  } catch (const Error& error) {
    ShowMessage(error.what());
  } catch (const Cancelled&) {
    throw;
  } catch (const std::bad_alloc&) {
    ShowMessage("The job needs more memory than there is; it was stopped.");
  } catch (const std::exception&) {
    // The checks should have refused the job; whatever slipped past them still ends the run, not the program.
    ShowMessage(kEhtInconsistentJob);
  }
  result.report = std::move(run.out.report);
  result.parms = std::move(run.out.parms);
  result.walsh = std::move(run.out.walsh);
  result.band = std::move(run.out.band);
  result.fmo = std::move(run.out.fmo);
  return result;
}

}  // namespace osprey
