// Between reading a job and computing it: the orbital lookup table, the electron count from a charge, integer lists,
// and the checks of the finished input.
#include <algorithm>

#include "base/numbers.h"
#include "base/text.h"
#include "eht/engine.h"

namespace osprey {

std::vector<int> ParseIntegerString(std::string_view text) {
  // Far beyond any atom or orbital, so that the checks refuse it, and near enough to 0 that counting from 1 is safe.
  static constexpr int kLargest = 1000000000;
  auto number = [&](std::string_view word) { return std::clamp(JobInteger(word, text), -kLargest, kLargest); };
  std::vector<int> values;
  for (std::string_view token : Split(text, ',')) {
    if (token.empty()) continue;
    const std::size_t dash = token.find('-');
    if (dash == token.npos) {
      values.push_back(number(token));
      continue;
    }
    const int first = number(token.substr(0, dash)), last = number(token.substr(dash + 1));
    if (last - first > 1000000) throw Error(Sprintf("The range \"%s\" is too long.", std::string{token}));
    for (int v = first; v <= last; ++v) values.push_back(v);
  }
  return values;
}

void BuildOrbitalLookupTable(EhtRun& run) {
  run.orbitalLookup.clear();
  int n = 0;
  auto add = [&](const EhtAtom& atom) {
    run.orbitalLookup.push_back(atom.IsDummy() ? -1 : n);
    n += atom.OrbitalCount();
  };
  for (int a = 0; a < run.cell.numAtoms; ++a) add(run.cell.atoms[a]);
  // Fragment atoms follow in the lookup only until they are inserted into the cell's atoms.
  if (run.cell.numAtoms == run.cell.numRawAtoms)
    for (const GeomFrag& frag : run.cell.geomFrags)
      for (const EhtAtom& atom : frag.atoms) add(atom);
  run.numOrbs = n;
}

int GeometryAtomCount(const EhtCell& cell) {
  int count = cell.numAtoms;
  if (cell.numAtoms == cell.numRawAtoms)
    for (const GeomFrag& frag : cell.geomFrags) count += int(frag.atoms.size());
  return count;
}

double ChargeToNumElectrons(EhtRun& run) {
  if (!run.cell.geomFrags.empty()) run.Warn("Geom Frags and Charge keywords are incompatible (for now).");
  double sum = 0;
  for (int a = 0; a < run.cell.numAtoms && a < int(run.cell.atoms.size()); ++a) sum += run.cell.atoms[a].numValence;
  run.cell.numElectrons = sum - run.cell.charge;
  return run.cell.numElectrons;
}

namespace {

struct Finding {
  bool failed;
  const char* message;
};

void CheckContributions(const EhtRun& run, std::vector<Finding>& findings) {
  const EhtJob& job = run.details;
  const int orbitals = run.numOrbs, atoms = run.cell.numAtoms;
  for (const ProjectedDos& dos : job.projDos) {
    if (dos.type == ContributionKind::Fmo) {
      findings.push_back({job.numFmoFrags == 0, "FMO projected DOS specified without an FMO specification."});
      for (int c : dos.contributions)
        findings.push_back({c >= orbitals, "FMO projected DOS specified which is larger than num_orbs."});
    }
    for (int c : dos.contributions) {
      if (dos.type == ContributionKind::Orbital)
        findings.push_back({c >= orbitals, "Orbital projected DOS specified which is larger than num_orbs."});
      if (dos.type == ContributionKind::Atom)
        findings.push_back({c >= atoms, "Atom projected DOS specified which is larger than num_atoms."});
    }
  }
  for (const Coop& curve : job.coops) {
    for (const CoopTerm& term : curve.terms) {
      const int largest = std::max(term.contrib1, term.contrib2);
      if (term.type == ContributionKind::Orbital)
        findings.push_back({largest >= orbitals, "Orbital COOP contribution larger than num_orbs."});
      if (term.type == ContributionKind::Atom)
        findings.push_back({largest >= atoms, "Atom COOP contribution larger than num_atoms."});
      if (term.type == ContributionKind::Fmo) {
        findings.push_back({job.numFmoFrags == 0, "FMO COOP specified without an FMO specification."});
        findings.push_back({largest >= orbitals, "FMO COOP contribution larger than num_orbs."});
      }
    }
  }
}

}  // namespace

void CheckInputConsistency(EhtRun& run) {
  const EhtJob& job = run.details;
  const double electrons = run.cell.numElectrons;
  const bool molecular = job.executionMode == ExecutionMode::Molecular;
  std::vector<Finding> findings{
      {electrons < 0, "Negative number of electrons specified."},
      {electrons == 0 && !job.justGeom && job.avgProps, "You forgot to specify the number of electrons."},
      {electrons > 2.0 * run.numOrbs, "num_electrons is greater than twice the num_orbs.\n\tThis is probably wrong"},
      {job.avgProps && job.kpoints.empty(),
       "No K points given for an extended average properties calculation."},
      {!molecular && run.cell.dim < 1,
       "You either forgot to specify the lattice parameters or specified them wrong."},
  };
  CheckContributions(run, findings);
  const bool printing = job.printOPMat || job.printROPMat || job.printChgMat || job.printReducedChgMat ||
                        job.printWavefunctions || job.printNetChgs || job.printAvgOPMat || job.printAvgROPMat;
  findings.push_back({job.justAvgE && job.numFmoFrags, "Can't do FMO analysis with Just Average Energy specified."});
  findings.push_back({job.justAvgE && !job.projDos.empty(), "Can't do projected DOS with Just Average Energy specified."});
  findings.push_back({job.justAvgE && !job.coops.empty(), "Can't do COOPs with Just Average Energy specified."});
  findings.push_back({job.justAvgE && printing, "There's a bad printing option combined with Just Average Energy keyword."});
  std::vector<const char*> failed;
  for (const Finding& f : findings)
    if (f.failed) failed.push_back(f.message);
  if (failed.empty()) return;
  // A job that fails its checks would compute on wrong counts: every problem is shown, and the run stops here.
  for (std::size_t i = 0; i + 1 < failed.size(); ++i) ShowMessage(failed[i]);
  throw Error(failed.back());
}

namespace {

// Stored indices are 0-based; `first` is the number the job text gives the first entry.
void RequireIndex(int value, int limit, const char* what, int first = 1) {
  if (value < 0 || value >= limit)
    throw Error(Sprintf("%s %d is out of range (%d to %d).", what, value + first, first, limit - 1 + first));
}

}  // namespace

void ValidateParsedJob(const EhtRun& run) {
  const EhtJob& job = run.details;
  const int atoms = run.cell.numAtoms, orbitals = run.numOrbs;
  for (const OrbitalOccupation& o : job.orbitalOccups) RequireIndex(o.orbital, orbitals, "ORBITAL OCCUPATIONS: orbital", 0);
  for (const OverlapOff& o : job.overlapsOff) {
    const int limit = o.type == ContributionKind::Atom ? atoms : orbitals;
    if (o.type == ContributionKind::None) continue;
    RequireIndex(o.which1, limit, "ZERO OVERLAPS: partner");
    RequireIndex(o.which2, limit, "ZERO OVERLAPS: partner");
  }
  for (int mo : job.mosToPrint) RequireIndex(mo, orbitals, "MO PRINT: orbital");
  for (const ProjectedDos& dos : job.projDos)
    for (int c : dos.contributions) RequireIndex(c, dos.type == ContributionKind::Atom ? atoms : orbitals, "PROJECTED DOS: contribution");
  for (const Coop& curve : job.coops)
    for (const CoopTerm& t : curve.terms) {
      const int limit = t.type == ContributionKind::Atom ? atoms : orbitals;
      RequireIndex(t.contrib1, limit, "COOP: contribution");
      RequireIndex(t.contrib2, limit, "COOP: contribution");
    }
  for (const FmoFrag& frag : job.fmoFrags)
    for (int a : frag.atoms) RequireIndex(a, GeometryAtomCount(run.cell), "FMO/FCO: atom");
  for (const EquivAtoms& group : run.cell.equivAtoms)
    for (int a : group.atoms) RequireIndex(a, atoms, "EQUIV ATOMS: atom");
  // Every alternate pass refills the levels and writes the whole average report; a pass whose electrons the cell's
  // orbitals cannot hold would report properties of a filling other than the one it names. (The count of passes is
  // bounded where the job is read.)
  if (job.numAlternateOccups != 0) {
    const double last = run.cell.numElectrons + job.numAlternateOccups * job.alternateOccupStep;
    if (!(last >= 0 && last <= 2.0 * orbitals))
      throw Error(Sprintf("ALTERNATE OCCUPATIONS reaches %g electrons a cell, but the cell's %d orbitals hold 0 to %d.",
                          last, orbitals, 2 * orbitals));
  }
}

}  // namespace osprey
