// Self-consistent parameters: the charge iteration moves Hii of chosen atoms towards a quadratic in their net charge,
// the zeta iteration shifts s and p exponents with the change of every atom's net charge, and the Muller iteration
// makes Hii and exponents functions of the shell occupations. Each step runs after a whole cycle of the calculation
// and says whether another cycle is needed; the charge and Muller iterations stop at the job's cycle limit (MAX IT,
// 100 by default), the zeta iteration at 100 cycles.
#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "base/text.h"
#include "eht/engine.h"

namespace osprey {

namespace {

// The next examined line of a block, or nothing at the end of the input.
std::optional<std::string> BlockLine(std::span<const std::string> lines, std::size_t& cursor) {
  for (std::size_t i = cursor; i < lines.size(); ++i) {
    const std::string_view line = Trim(lines[i]);
    if (line.empty() || line.front() == ';') continue;
    std::string text;
    GetNextInputLine(lines, text, cursor);
    return text;
  }
  cursor = lines.size();
  return std::nullopt;
}

std::string RequiredLine(std::span<const std::string> lines, std::size_t& cursor, const char* block) {
  std::optional<std::string> line = BlockLine(lines, cursor);
  if (!line) throw Error(Sprintf("The job ends inside its %s block.", block));
  return *line;
}

// Atom numbers as typed (from 1), checked against the cell and made 0-based.
std::vector<int> CheckedAtoms(const EhtRun& run, std::string_view text, const char* block) {
  std::vector<int> atoms;
  for (int a : ParseIntegerString(text)) {
    if (a < 1 || a > run.cell.numAtoms)
      throw Error(Sprintf("%s: atom %d does not exist (the cell has %d atoms).", block, a, run.cell.numAtoms));
    atoms.push_back(a - 1);
  }
  return atoms;
}

struct ShellOccupations {
  double s = 0, p = 0, d = 0;
};

// The s, p and d populations of an atom's orbitals from `first` in `occupations`.
ShellOccupations SumShells(const EhtAtom& atom, std::span<const double> occupations, int first) {
  ShellOccupations o;
  int at = first;
  if (atom.shell(ShellKind::S).n) o.s = occupations[at++];
  if (atom.shell(ShellKind::P).n) {
    for (int c = 0; c < 3; ++c) o.p += occupations[at + c];
    at += 3;
  }
  if (atom.shell(ShellKind::D).n)
    for (int c = 0; c < 5; ++c) o.d += occupations[at + c];
  return o;
}

double Quadratic(const std::array<double, 3>& c, double q) { return c[0] * q * q + c[1] * q + c[2]; }

}  // namespace

// --- Charge iteration ---

void ParseChargeIterLine(EhtRun& run, std::span<const std::string> lines, std::size_t& cursor, int count) {
  for (int m = 0; m < count; ++m) {
    const std::string line = ToUpper(RequiredLine(lines, cursor, "CHARGE ITER PARAM"));
    const auto words = SplitWords(line);
    if (words.size() < 10)
      throw Error(Sprintf("CHARGE ITER: a coefficient line needs a symbol and nine numbers: \"%s\".", line));
    std::array<std::array<double, 3>, 3> coeffs{};
    for (int i = 0; i < 9; ++i) coeffs[i / 3][i % 3] = JobNumber(words[1 + i], line, true);
    // Whole symbols: a CL line sets chlorine, not carbon.
    for (EhtAtom& atom : run.cell.atoms) {
      atom.symbol = ToUpper(atom.symbol);
      if (atom.symbol == words[0]) atom.chgCoeffs = coeffs;
    }
  }
}

void ParseChargeIteration(EhtRun& run, std::span<const std::string> lines, std::size_t& cursor) {
  EhtJob& job = run.details;
  job.doChgIt = job.avgProps = true;
  job.chgLambda = 0.1;
  job.chgDamp1 = 0.1;
  job.chgDamp2 = 0.25;
  job.chgDamp3 = 0;
  job.chgLampri = 0.25;
  job.chgMaxIterations = 100;
  struct Setting {
    const char* key;
    double EhtJob::*value;
  };
  static constexpr std::array<Setting, 7> kReals{{{"ADJUST", &EhtJob::chgAdjust},
                                                  {"MAX IT", nullptr},
                                                  {"LAMBDA", &EhtJob::chgLambda},
                                                  {"DAMP1", &EhtJob::chgDamp1},
                                                  {"DAMP2", &EhtJob::chgDamp2},
                                                  {"DAMP3", &EhtJob::chgDamp3},
                                                  {"LAMPRI", &EhtJob::chgLampri}}};
  while (std::optional<std::string> read = BlockLine(lines, cursor)) {
    const std::string line = ToUpper(*read);
    auto has = [&](std::string_view key) { return Contains(line, key); };
    if (has("END_CHARGE") || has("END CHARGE")) return;
    if (has("VARY")) {
      const std::optional<std::string> list = BlockLine(lines, cursor);
      if (!list) return;
      for (int a : CheckedAtoms(run, *list, "CHARGE ITER VARY")) run.cell.atoms[a].varyParams = true;
      continue;
    }
    const auto real = std::find_if(kReals.begin(), kReals.end(), [&](const Setting& s) { return has(s.key); });
    if (real != kReals.end() || has("TOLER")) {
      const std::optional<std::string> value = BlockLine(lines, cursor);
      if (!value) return;
      if (real != kReals.end() && real->value == nullptr) job.chgMaxIterations = JobInteger(*value, *value, true);
      else if (real != kReals.end()) job.*(real->value) = JobNumber(*value, *value, true);
      else job.chgTolerance = JobNumber(*value, *value, true);
      continue;
    }
    if (has("VARIABLE")) job.chgVariableStep = true;
    else if (has("PARAM")) {
      const std::optional<std::string> count = BlockLine(lines, cursor);
      if (!count) return;
      const int m = JobInteger(*count, *count, true);
      if (m < 0 || m > 10000) throw Error(Sprintf("CHARGE ITER: %d coefficient lines announced.", m));
      ParseChargeIterLine(run, lines, cursor, m);
    }
  }
}

// Refuses what the charge iteration would do blindly: a varied atom without coefficients would move towards 0 eV.
void CheckChargeIteration(const EhtRun& run) {
  if (!run.details.doChgIt) return;
  if (run.details.chgMaxIterations < 1)
    throw Error(Sprintf("CHARGE ITER: MAX IT is %d; give at least 1.", run.details.chgMaxIterations));
  for (int i = 0; i < run.cell.numAtoms; ++i) {
    const EhtAtom& atom = run.cell.atoms[i];
    if (!atom.varyParams) continue;
    bool any = false;
    for (const auto& shell : atom.chgCoeffs)
      for (double c : shell) any = any || c != 0;
    if (!any)
      throw Error(Sprintf("CHARGE ITER: atom %d (%s) is varied, but no PARAM line gives its charge coefficients.",
                          i + 1, atom.symbol));
  }
}

bool ChargeIterationStep(EhtRun& run, std::span<const double> occupations) {
  EhtJob& job = run.details;
  const std::size_t n = run.numOrbs;
  if (run.aoStore.size() != n) run.aoStore.assign(n, 0.0);
  ++run.chgStepCount;
  bool converged = true;
  run.Append(";Charge Iteration Step... New parms:\n");
  for (int i = 0; i < run.cell.numAtoms; ++i) {
    EhtAtom& atom = run.cell.atoms[i];
    if (!atom.varyParams) continue;
    const int first = GetAtomOrbitalRange(run, i)[0];
    if (first < 0) continue;
    const ShellOccupations now = SumShells(atom, occupations, first);
    const ShellOccupations stored = SumShells(atom, run.aoStore, first);
    double largest = 0;
    if (atom.shell(ShellKind::S).n) largest = std::max(largest, std::abs(stored.s - now.s));
    if (atom.shell(ShellKind::P).n) largest = std::max(largest, std::abs(stored.p - now.p));
    if (atom.shell(ShellKind::D).n) largest = std::max(largest, std::abs(stored.d - now.d));
    double step = job.chgLambda;
    if (job.chgVariableStep) step = run.chgStepCount == 1 ? 1.0 : largest > 0 ? job.chgDamp1 / largest : job.chgLampri;
    if (largest <= job.chgTolerance) continue;
    converged = false;
    step = std::min(step, job.chgLampri);
    const double q = atom.numValence - (now.s + now.p + now.d);
    const std::array<double, 3> target{Quadratic(atom.chgCoeffs[0], q), Quadratic(atom.chgCoeffs[1], q),
                                       Quadratic(atom.chgCoeffs[2], q)};
    for (int l = 0; l < 3; ++l) {
      double& hii = atom.shells[l].hii;
      hii += (target[l] - hii) * step;
    }
    run.Append(Sprintf("%d %s ", i, atom.symbol));
    static constexpr const char* kLabels[3] = {"S:% -6.4lf ", "P:% -6.4lf ", "D:% -6.4lf "};
    for (int l = 0; l < 3; ++l)
      if (atom.shells[l].n) run.Append(Sprintf(kLabels[l], target[l]));
    run.Append("\n");
  }
  std::copy(occupations.begin(), occupations.begin() + std::ptrdiff_t(n), run.aoStore.begin());
  if (!converged && run.chgStepCount - run.chgStepsBeforeThisGeometry >= job.chgMaxIterations) {
    run.Append(Sprintf("; The charge iteration did not converge within %d steps.\n", job.chgMaxIterations));
    run.notConverged = true;
    converged = true;
  }
  return converged;
}

// --- Zeta iteration ---

namespace {
constexpr int kZetaCycleLimit = 100;
}  // namespace

std::vector<double> AverageNetCharges(const EhtRun& run) {
  std::vector<double> charges(run.cell.atoms.size(), 0.0);
  for (int i = 0; i < run.cell.numAtoms; ++i) {
    const auto [first, end] = GetAtomOrbitalRange(run, i);
    if (first < 0) continue;
    double sum = 0;
    for (int j = first; j < end; ++j) sum += run.orbitalOccups[j];
    charges[i] = run.cell.atoms[i].numValence - sum;
  }
  return charges;
}

bool UpdateZetas(EhtRun& run, std::span<const double> charges, bool reset, double tolerance) {
  const int atoms = run.cell.numAtoms;
  if (reset || run.lastCharge.size() != std::size_t(atoms)) run.lastCharge.assign(atoms, 0.0);
  if (reset) {
    run.zetaCycleCount = 1;
    return false;
  }
  ++run.zetaCycleCount;
  run.Append("\n;      ->>>>>>>> Updating zeta values based on net charges <<<<<<<-\n");
  double total = 0;
  for (int i = 0; i < atoms; ++i) {
    EhtAtom& atom = run.cell.atoms[i];
    const double charge = i < int(charges.size()) ? charges[i] : 0.0;
    const double dq = charge - run.lastCharge[i];
    Shell& s = atom.shell(ShellKind::S);
    Shell& p = atom.shell(ShellKind::P);
    const double dz = (s.n == 1 ? 0.3 : 0.35) * dq;
    run.lastCharge[i] = charge;
    run.Append(Sprintf("Atom: %d  %s     Delta Charge = %lg    Delta zeta = %lg\n", i, atom.symbol, dq, dz));
    total += std::abs(dz);
    if (s.n) {
      run.Append(Sprintf("\t %dS: %lg -> ", s.n, s.zeta1));
      s.zeta1 += 0.1 * dz / s.n;
      run.Append(Sprintf("%lg\n ", s.zeta1));
    }
    if (p.n) {
      run.Append(Sprintf("\t %dP: %lg -> ", p.n, p.zeta1));
      p.zeta1 += 0.1 * dz / p.n;
      run.Append(Sprintf("%lg\n ", p.zeta1));
    }
  }
  run.Append(Sprintf("Total zeta change this cycle: %lg  tolerance: %lg\n", total, tolerance));
  run.Append("\n\n ;-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*\n\n");
  if (total < tolerance) return true;
  // The zeta iteration has a fixed limit of its own, counted from the reset as the counter is; MAX IT belongs to the
  // charge iteration. The test stays "at or past" so that cycles which the charge iteration keeps going cannot loop.
  if (run.zetaCycleCount >= kZetaCycleLimit) {
    run.Append(Sprintf("; The zeta iteration did not converge within %d cycles.\n", run.zetaCycleCount));
    run.notConverged = true;
    return true;
  }
  return false;
}

// --- Muller iteration ---

namespace {

enum class MullerForm { None, SOnly, SP, WithD };

MullerForm FormOf(const EhtAtom& atom) {
  if (atom.shell(ShellKind::D).n) return MullerForm::WithD;
  if (atom.shell(ShellKind::P).n) return MullerForm::SP;
  if (atom.shell(ShellKind::S).n) return MullerForm::SOnly;
  return MullerForm::None;
}

}  // namespace

// Hii and exponent of each shell the atom's form computes; other entries are left as they are.
void MullerEvalParameters(const EhtAtom& atom, double s, double p, double d, std::array<double, 3>& hii,
                          std::array<double, 3>& zeta) {
  const double sp = s + p;
  const MullerForm form = FormOf(atom);
  auto evaluate = [&](int l) {
    const auto& k = atom.mullerHii[l];
    const auto& z = atom.mullerZeta[l];
    switch (form) {
      case MullerForm::WithD:
        hii[l] = k[0] + k[1] * s + k[2] * p + k[3] * d + k[4] * sp * d + k[5] * d * d + k[6] * sp * sp;
        zeta[l] = z[0] + z[1] * s + z[2] * p + z[3] * d;
        break;
      case MullerForm::SP:
        hii[l] = k[0] + k[1] * s + k[2] * p + k[3] * sp * sp;
        zeta[l] = z[0] + z[1] * s + z[2] * p;
        break;
      case MullerForm::SOnly:
        hii[l] = k[0] + k[1] * s + k[2] * s * s;
        zeta[l] = z[0] + z[1] * s + z[2] * s * s;
        break;
      case MullerForm::None: break;
    }
  };
  if (form == MullerForm::WithD) evaluate(2);
  if (form == MullerForm::WithD || form == MullerForm::SP) {
    if (atom.shell(ShellKind::P).n) evaluate(1);
  }
  if (form != MullerForm::None && atom.shell(ShellKind::S).n) evaluate(0);
}

namespace {

// The shells that the atom's form computes.
std::array<bool, 3> ComputedShells(const EhtAtom& atom) {
  const MullerForm form = FormOf(atom);
  if (form == MullerForm::None) return {false, false, false};
  return {atom.shell(ShellKind::S).n != 0,
          (form == MullerForm::WithD || form == MullerForm::SP) && atom.shell(ShellKind::P).n != 0,
          form == MullerForm::WithD};
}

}  // namespace

void MullerFitParameters(EhtAtom& atom) {
  std::array<double, 3> hii{}, zeta{};
  for (int l = 0; l < 3; ++l) {
    hii[l] = atom.shells[l].hii;
    zeta[l] = atom.shells[l].zeta1;
  }
  MullerEvalParameters(atom, atom.mullerOcc[0], atom.mullerOcc[1], atom.mullerOcc[2], hii, zeta);
  for (int l = 0; l < 3; ++l) {
    atom.shells[l].hii = hii[l];
    atom.shells[l].zeta1 = zeta[l];
  }
  Shell& d = atom.shell(ShellKind::D);
  if (d.n) {
    d.c1 = 1;
    d.c2 = 0;
    d.zeta2 = 0;
  }
}

void ParseMullerParms(EhtRun& run, std::span<const std::string> lines, std::size_t& cursor) {
  const std::string count = RequiredLine(lines, cursor, "MULLER PARMS");
  const int groups = JobInteger(count, count, true);
  if (groups < 0 || groups > 100000) throw Error(Sprintf("MULLER PARMS: %d groups announced.", groups));
  for (int g = 0; g < groups; ++g) {
    const std::vector<int> atoms = CheckedAtoms(run, RequiredLine(lines, cursor, "MULLER PARMS"), "MULLER PARMS");
    if (atoms.empty()) {
      ShowMessage("Atom numbers not specified in muller parms section.");
      continue;
    }
    EhtAtom& first = run.cell.atoms[atoms[0]];
    auto line = [&] { return RequiredLine(lines, cursor, "MULLER PARMS"); };
    // Word i of a coefficient line as a number; a missing word reads as 0.
    auto field = [](const std::string& text, std::size_t i) {
      const auto words = SplitWords(text);
      return JobNumber(i < words.size() ? words[i] : std::string_view{}, text);
    };
    // The initial occupation counts only with its integer part. Hii lines give the quadratic coefficients first, then
    // the linear ones in the order s, p, d, then the constant.
    auto readShell = [&](int l) {
      auto& k = first.mullerHii[l];
      auto& z = first.mullerZeta[l];
      const auto h = line();
      const auto e = line();
      switch (FormOf(first)) {
        case MullerForm::WithD:
          first.mullerOcc[l] = std::trunc(field(h, 1));
          k[6] = field(h, 2);
          k[5] = field(h, 3);
          k[4] = field(h, 4);
          k[1] = field(h, 5);
          k[2] = field(h, 6);
          k[3] = field(h, 7);
          k[0] = field(h, 8);
          z[1] = field(e, 3);
          z[2] = field(e, 4);
          z[3] = field(e, 5);
          z[0] = field(e, 6);
          break;
        case MullerForm::SP:
          first.mullerOcc[l] = std::trunc(field(h, 1));
          k[3] = field(h, 2);
          k[1] = field(h, 3);
          k[2] = field(h, 4);
          k[0] = field(h, 5);
          z[1] = field(e, 1);
          z[2] = field(e, 2);
          z[0] = field(e, 3);
          break;
        case MullerForm::SOnly:
          first.mullerOcc[l] = std::trunc(field(h, 1));
          k[2] = field(h, 2);
          k[1] = field(h, 3);
          k[0] = field(h, 4);
          z[2] = field(e, 0);
          z[1] = field(e, 1);
          z[0] = field(e, 2);
          break;
        case MullerForm::None: break;
      }
    };
    switch (FormOf(first)) {
      case MullerForm::WithD:
        readShell(2);
        readShell(0);
        readShell(1);
        break;
      case MullerForm::SP:
        readShell(0);
        readShell(1);
        break;
      case MullerForm::SOnly: readShell(0); break;
      case MullerForm::None: break;
    }
    MullerFitParameters(first);
    first.varyParams = true;
    for (std::size_t i = 1; i < atoms.size(); ++i) {
      EhtAtom& other = run.cell.atoms[atoms[i]];
      other.mullerHii = first.mullerHii;
      other.mullerZeta = first.mullerZeta;
      for (int l = 0; l < 3; ++l) {
        other.shells[l].hii = first.shells[l].hii;
        other.shells[l].zeta1 = first.shells[l].zeta1;
      }
      other.shell(ShellKind::D).c1 = first.shell(ShellKind::D).c1;
      other.shell(ShellKind::D).c2 = first.shell(ShellKind::D).c2;
      other.shell(ShellKind::D).zeta2 = first.shell(ShellKind::D).zeta2;
      other.varyParams = true;
    }
  }
  run.Append("; Muller Iteration being carried out.\n");
  run.Append("; Here are the initial parameters:\n");
  PrintAtomicParms(run, std::span(run.cell.atoms).first(run.cell.numAtoms), true);
}

bool MullerIterationStep(EhtRun& run, std::span<const double> occupations) {
  const EhtJob& job = run.details;
  EhtCell& cell = run.cell;
  std::vector<bool> done(cell.atoms.size(), false);
  double dH = 0, dZ = 0;
  const double m = job.mullerMix;
  // Mixes the computed values into `source`'s shells and gives them to `targets`.
  auto mix = [&](const EhtAtom& source, double s, double p, double d, std::span<const int> targets) {
    std::array<double, 3> hii{}, zeta{};
    for (int l = 0; l < 3; ++l) {
      hii[l] = source.shells[l].hii;
      zeta[l] = source.shells[l].zeta1;
    }
    MullerEvalParameters(source, s, p, d, hii, zeta);
    const std::array<bool, 3> computed = ComputedShells(source);
    std::array<double, 3> newHii{}, newZeta{};
    for (int l = 0; l < 3; ++l) {
      if (!computed[l]) continue;
      const double oldH = source.shells[l].hii, oldZ = source.shells[l].zeta1;
      newHii[l] = m * hii[l] + (1 - m) * oldH;
      newZeta[l] = m * zeta[l] + (1 - m) * oldZ;
      dH = std::max(dH, std::abs(oldH - newHii[l]));
      dZ = std::max(dZ, std::abs(oldZ - newZeta[l]));
      // An absurd MULLER MIX (or a formula run far off its range) would carry the overflow into every integral.
      if (!std::isfinite(newHii[l]) || !std::isfinite(newZeta[l]))
        throw Error(Sprintf("The Muller iteration gave %s parameters that are no finite numbers (MULLER MIX %g).",
                            source.symbol.c_str(), m));
    }
    for (int t : targets)
      for (int l = 0; l < 3; ++l)
        if (computed[l] && cell.atoms[t].shells[l].n) {
          cell.atoms[t].shells[l].hii = newHii[l];
          cell.atoms[t].shells[l].zeta1 = newZeta[l];
        }
  };
  for (const EquivAtoms& group : cell.equivAtoms) {
    if (group.atoms.empty() || !cell.atoms[group.atoms[0]].varyParams) continue;
    std::array<double, 9> acc{};
    const double g = double(group.atoms.size());
    for (int a : group.atoms) {
      done[a] = true;
      const auto [first, end] = GetAtomOrbitalRange(run, a);
      if (first < 0) continue;
      for (int j = 0; j < std::min(end - first, 9); ++j) acc[j] += occupations[first + j] / g;
    }
    // The accumulators follow the compact orbital numbering: an atom without p has its d orbitals right after s.
    const EhtAtom source = cell.atoms[group.atoms[0]];
    const ShellOccupations o = SumShells(source, acc, 0);
    mix(source, o.s, o.p, o.d, group.atoms);
  }
  for (int a = 0; a < cell.numAtoms; ++a) {
    if (done[a] || !cell.atoms[a].varyParams) continue;
    const int first = GetAtomOrbitalRange(run, a)[0];
    if (first < 0) continue;
    const ShellOccupations o = SumShells(cell.atoms[a], occupations, first);
    const EhtAtom source = cell.atoms[a];
    const int self[1] = {a};
    mix(source, o.s, o.p, o.d, self);
  }
  PrintAtomicParms(run, std::span(cell.atoms).first(cell.numAtoms), true);
  ++run.mullerCycleCount;
  if (dH <= job.mullerETol && dZ <= job.mullerZTol) return true;
  if (run.mullerCycleCount >= std::max(job.chgMaxIterations, 1)) {
    run.Append(Sprintf("; The Muller iteration did not converge within %d cycles.\n", run.mullerCycleCount));
    run.notConverged = true;
    return true;
  }
  return false;
}

}  // namespace osprey
