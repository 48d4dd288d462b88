// One extended-Hueckel run of a molecule: parse, geometry, overlaps, Hamiltonian, solve, reports.
#include "base/text.h"
#include "eht/engine.h"

namespace osprey {

namespace {

// Analyses that come with the crystal and fragment paths; their keywords are read, then refused by name.
void RefuseLaterAnalyses(const EhtRun& run) {
  const EhtJob& job = run.details;
  std::vector<std::string> names;
  auto refuse = [&](bool used, const char* name) {
    if (used) names.emplace_back(name);
  };
  refuse(job.executionMode != ExecutionMode::Molecular, "lattice jobs (FAT, THIN, LATTICE)");
  refuse(run.cell.usingXtalCoords, "GEOMETRY CRYSTALLOGRAPHIC");
  refuse(job.numFmoFrags != 0, "FMO");
  refuse(job.numFcoFrags != 0, "FCO");
  refuse(job.numWalshVars != 0, "WALSH");
  refuse(job.useSymmetry, "SYM");
  refuse(job.findPrincAxes, "PRINC");
  refuse(job.varyZeta, "ZETA");
  refuse(job.avgProps, "AVERAGE PROP");
  refuse(!job.coops.empty(), "COOP");
  refuse(!job.projDos.empty(), "PROJECTED DOS");
  refuse(job.bandInfo.has_value(), "BAND");
  refuse(job.numAlternateOccups != 0, "ALTERNATE OCCUPATIONS");
  refuse(!run.cell.equivAtoms.empty(), "EQUIV ATOMS");
  if (names.empty()) return;
  throw Error("This version of the extended-Hueckel engine does not do " + Join(names, ", ") +
              "; only molecular runs of orbital energies and populations.");
}

void PrintOrbitalCount(EhtRun& run) {
  run.Append("\n");
  run.Append("; Number of orbitals\n");
  run.Append(Sprintf("#Num_Orbitals: %d\n", run.numOrbs));
  if (!run.details.printOrbitalMap) return;
  run.Append("\n");
  run.Append("; Orbital Mapping\n");
  for (int i = 0; i < run.numOrbs; ++i) run.Append(Sprintf("%d \t ", i + 1) + MapOrbNumToName(run, i) + "\n");
}

void PrintMatrices(EhtRun& run) {
  const EhtJob& job = run.details;
  const int n = run.numOrbs;
  if (job.printOverlapMat) {
    run.Append(";\t\t --- Overlap Matrix ");
    run.Append("S(R) ---\n");
    PrintOrbitalMatrix(run, run.overlap, n, n, 1e-4, (job.printOverlapMat & kTransposedBit) != 0, 3, job.lineWidth);
  }
  if (job.printHamilMat) {
    run.Append(";\t\t --- Hamiltonian ");
    run.Append("H(R) ---\n");
    PrintOrbitalMatrix(run, run.hamiltonian, n, n, 1e-4, (job.printHamilMat & kTransposedBit) != 0, 3, job.lineWidth);
  }
}

// The molecule's single point: matrices, solve, wave functions and populations.
void SolveMolecule(EhtRun& run, const Progress& progress, int walshStep) {
  const EhtJob& job = run.details;
  BuildMolecularOverlap(run);
  BuildMolecularHamiltonian(run);
  ReportProgress(progress, 0.3);
  if (job.sparsifyValue > 0) SparsifyHermitianPacked(run.overlap, run.numOrbs, job.sparsifyValue);
  PrintMatrices(run);
  if (job.justMatrices) return;
  std::vector<double> identity;
  if (job.diagWoOverlap) {
    identity.assign(std::size_t(run.numOrbs) * run.numOrbs, 0.0);
    for (int i = 0; i < run.numOrbs; ++i) identity[std::size_t(i) * run.numOrbs + i] = 1.0;
  }
  if (!SolveGeneralizedEigenproblem(run.hamiltonian, job.diagWoOverlap ? identity : run.overlap, run.numOrbs,
                                    run.eigenset))
    throw Error("Problems in the diagonalization, try more overlaps.");
  ReportProgress(progress, 0.8);
  if (!job.justAvgE) PrintWavefunctionsAndMulliken(run);
  if (!job.mosToPrint.empty() && !job.justAvgE) WriteParmsAndMos(run, run.eigenset, 0, walshStep);
  if (job.doElecStat) {
    EvalElectrostatics(run);
    run.Append("\n");
    run.Append("; Energy Partitioning:\n");
    run.Append(Sprintf("\t        extended Hueckel Energy: %lg eV\n", run.eHMOE));
    run.Append(Sprintf("\t Electrostatic Repulsion Energy: %lg eV\n", run.electrostaticE));
    run.Append(Sprintf("\t                   Total Energy: %lg eV\n", run.totalE));
  }
}

void Run(EhtRun& run, std::span<const std::string> jobLines, const EhtParameterTable& table,
         const Progress& progress) {
  run.Append("#EHT_OUTPUT version: 3\n");
  run.Append("\n");
  try {
    ParseEhtInput(run, jobLines, table);
  } catch (const Error& error) {
    ShowMessage(error.what());
    throw Error("Aborting because of error!");
  }
  run.details.filename = "eht_in";
  if (run.cell.usingZmat) ZmatrixToCartesian(run, run.cell.atoms, run.cell.numAtoms, run.cell.dim, true);
  if (!run.cell.geomFrags.empty()) {
    ProcessGeomFrags(run);
    BuildOrbitalLookupTable(run);
  }
  CheckInputConsistency(run);
  ValidateParsedJob(run);
  RefuseLaterAnalyses(run);
  PrintOrbitalCount(run);
  for (int step = 0; step < run.details.numWalshSteps; ++step) {
    PrintDistanceMatrix(run);
    if (!run.details.justGeom) SolveMolecule(run, progress, step);
  }
}

}  // namespace

EhtResult RunEhtJob(std::span<const std::string> jobLines, const EhtParameterTable& table, const Progress& progress) {
  EhtRun run;
  EhtResult result;
  try {
    Run(run, jobLines, table, progress);
    result.ok = true;
  } catch (const Error& error) {
    ShowMessage(error.what());
  }
  result.report = std::move(run.out.report);
  result.parms = std::move(run.out.parms);
  result.walsh = std::move(run.out.walsh);
  result.band = std::move(run.out.band);
  result.fmo = std::move(run.out.fmo);
  return result;
}

}  // namespace osprey
