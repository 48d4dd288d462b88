// The parameter and orbital block from which the orbital surfaces are drawn: every atom type's shells, then the
// selected orbitals atom by atom. Only the blocks of the k point and Walsh step at hand are written, and the count and
// the descriptor lines say exactly those.
#include <cmath>

#include "base/text.h"
#include "eht/engine.h"

namespace osprey {

namespace {

std::string ParameterLine(const EhtAtom& type) {
  const Shell& s = type.shell(ShellKind::S);
  const Shell& p = type.shell(ShellKind::P);
  const Shell& d = type.shell(ShellKind::D);
  const Shell& f = type.shell(ShellKind::F);
  return Sprintf("%s %d %lf %lf %d %lf %lf %d %lf %lf %lf %lf %lf %d %lf %lf %lf %lf %lf\n", type.symbol, s.n,
                 s.zeta1, s.hii, p.n, p.zeta1, p.hii, d.n, d.zeta1, d.hii, d.c1, d.zeta2, d.c2, f.n, f.zeta1, f.hii,
                 f.c1, f.zeta2, f.c2);
}

// +1 or -1 when the character is a whole one, else 0.
int MirrorCharacter(const EhtRun& run, int plane, int mo) {
  const std::optional<int> op = run.mirrorOperations[plane];
  if (!op) return 0;
  const std::size_t at = std::size_t(*op) * run.numOrbs + mo;
  if (at >= run.details.characters.size()) return 0;
  const double c = run.details.characters[at];
  return std::abs(1 - std::abs(c)) <= 0.001 ? int(std::floor(c + 0.5)) : 0;
}

}  // namespace

void WriteParmsAndMos(EhtRun& run, const Eigenset& eigenset, int kIndex, int walshStep) {
  std::vector<std::string>& out = run.out.parms;
  const EhtJob& job = run.details;
  const bool molecular = job.executionMode == ExecutionMode::Molecular;
  out.clear();
  out.push_back("#begin_parms\n");
  for (const EhtAtom& type : run.atomTypes) out.push_back(ParameterLine(type));
  out.push_back("#end_parms\n");
  out.push_back(Sprintf("#Num_AOs %d\n", run.numOrbs));
  out.push_back(Sprintf("#Num_MOs %d\n", int(job.mosToPrint.size())));
  const Point3 k = kIndex >= 0 && kIndex < int(job.kpoints.size()) ? job.kpoints[kIndex].loc : Point3{};
  for (int mo : job.mosToPrint) {
    if (molecular) out.push_back(Sprintf("%d 0 0 0 %d\n", mo + 1, walshStep + 1));
    else out.push_back(Sprintf("%d %lf %lf %lf %d\n", mo + 1, k[0], k[1], k[2], walshStep + 1));
  }
  const int row = eigenset.dim;
  // The same imaginary parts as the wave functions of the report.
  const std::vector<double> imaginary = WrittenImaginaryParts(eigenset);
  for (int mo : job.mosToPrint) {
    out.push_back(Sprintf("#begin_mo %d %d %d\n", MirrorCharacter(run, 0, mo), MirrorCharacter(run, 1, mo),
                          MirrorCharacter(run, 2, mo)));
    for (int a = 0; a < run.cell.numAtoms; ++a) {
      const auto [begin, end] = GetAtomOrbitalRange(run, a);
      if (begin < 0) continue;
      out.push_back(Sprintf("; %d\n", a + 1));
      for (int w = begin; w < end; ++w) {
        const std::size_t at = std::size_t(mo) * row + w;
        out.push_back(Sprintf("%6.4lf", eigenset.vectR[at]));
        if (!molecular) out.push_back(Sprintf(" %6.4lf", at < imaginary.size() ? imaginary[at] : 0.0));
        out.push_back("\n");
      }
    }
    out.push_back("#end_mo\n");
  }
}

}  // namespace osprey
