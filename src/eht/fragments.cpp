// Fragment orbitals: each fragment's overlap and Hamiltonian are taken from the molecule's, its orbitals solved, and
// the molecule's orbitals, overlap, Hamiltonian, populations and charge matrix expressed in the basis of all
// fragments' orbitals. FMO and FCO share this code and differ in their texts (and FCO writes nothing for the plots).
//
// Fragment-orbital numbering: fragments in order, each fragment's orbitals by energy. Matrices in packed Hermitian
// form (engine convention); vectors as the solver gives them, so that with phi_b = sum_c C(b, c) chi_c the
// coefficient of fragment orbital b in molecular orbital k is D(k, b) = <phi_b | psi_k> over the fragment's block.
#include <complex>

#include "base/text.h"
#include "eht/crystal.h"

namespace osprey {

namespace {

using Complex = std::complex<double>;

Complex Element(std::span<const double> m, std::size_t n, std::size_t i, std::size_t j) {
  if (i == j) return {m[i * n + i], 0.0};
  if (i < j) return {m[i * n + j], m[j * n + i]};
  return {m[j * n + i], -m[i * n + j]};
}

void SetElement(std::vector<double>& m, std::size_t n, std::size_t i, std::size_t j, Complex v) {
  if (i == j) m[i * n + i] = v.real();
  else if (i < j) m[i * n + j] = v.real(), m[j * n + i] = v.imag();
  else m[j * n + i] = v.real(), m[i * n + j] = -v.imag();
}

bool Transposed(int flag) { return (flag & kTransposedBit) != 0; }

// The first fragment orbital of each fragment in the global numbering.
std::vector<int> FragmentOffsets(const EhtRun& run) {
  std::vector<int> offsets;
  int at = 0;
  for (const FragmentOrbitals& f : run.fragments) {
    offsets.push_back(at);
    at += f.size;
  }
  return offsets;
}

// Column b of the block-diagonal matrix of fragment orbitals: global orbital indices and coefficients.
struct Column {
  std::vector<int> orbitals;
  std::vector<Complex> values;
};

std::vector<Column> FragmentColumns(const EhtRun& run) {
  std::vector<Column> columns;
  for (std::size_t f = 0; f < run.fragments.size(); ++f) {
    const FragmentOrbitals& frag = run.fragments[f];
    const std::vector<int> orbitals = FragmentOrbitalList(run, run.details.fmoFrags[f]);
    for (int b = 0; b < frag.size; ++b) {
      Column c;
      c.orbitals = orbitals;
      for (int l = 0; l < frag.size; ++l)
        c.values.emplace_back(frag.eigenset.vectR[std::size_t(b) * frag.size + l],
                              frag.eigenset.vectI[std::size_t(b) * frag.size + l]);
      columns.push_back(std::move(c));
    }
  }
  return columns;
}

// M' = C^dagger M C in packed form.
std::vector<double> ToFragmentBasis(const EhtRun& run, std::span<const double> m, const std::vector<Column>& cols) {
  const std::size_t n = run.numOrbs;
  std::vector<double> result(n * n, 0.0);
  // W(i, b') = sum over a' of M(i, a') C(b', a').
  std::vector<Complex> w(n * n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t b = 0; b < cols.size(); ++b) {
      Complex sum = 0;
      for (std::size_t x = 0; x < cols[b].orbitals.size(); ++x)
        sum += Element(m, n, i, cols[b].orbitals[x]) * cols[b].values[x];
      w[i * n + b] = sum;
    }
  for (std::size_t b = 0; b < cols.size(); ++b)
    for (std::size_t b2 = b; b2 < cols.size(); ++b2) {
      Complex sum = 0;
      for (std::size_t x = 0; x < cols[b].orbitals.size(); ++x)
        sum += std::conj(cols[b].values[x]) * w[std::size_t(cols[b].orbitals[x]) * n + b2];
      SetElement(result, n, b, b2, sum);
    }
  return result;
}

// The fragment-pair sums of a fragment-basis overlap-population matrix, as a packed lower triangle.
std::vector<double> SumFmoPopulations(const EhtRun& run, std::span<const double> op) {
  const std::size_t n = run.numOrbs;
  const std::vector<int> offsets = FragmentOffsets(run);
  std::vector<double> reduced;
  for (std::size_t f = 0; f < run.fragments.size(); ++f) {
    const int fi = offsets[f], ni = run.fragments[f].size;
    for (std::size_t g = 0; g < f; ++g) {
      const int fj = offsets[g], nj = run.fragments[g].size;
      double sum = 0;
      for (int b = fi; b < fi + ni; ++b)
        for (int c = fj; c < fj + nj; ++c) sum += op[b * n + c];
      reduced.push_back(sum);
    }
    double diagonal = 0;
    for (int b = fi; b < fi + ni; ++b) diagonal += op[b * n + b];
    reduced.push_back(diagonal);
  }
  return reduced;
}

}  // namespace

std::vector<int> FragmentOrbitalList(const EhtRun& run, const FmoFrag& frag) {
  std::vector<int> list;
  for (int atom : frag.atoms) {
    const auto [first, end] = GetAtomOrbitalRange(run, atom);
    for (int o = first; first >= 0 && o < end; ++o) list.push_back(o);
  }
  return list;
}

std::optional<std::pair<int, int>> LocateFragmentOrbital(const EhtRun& run, int global) {
  for (int f = 0; f < int(run.fragments.size()); ++f) {
    if (global >= 0 && global < run.fragments[f].size) return std::pair{f, global};
    global -= run.fragments[f].size;
  }
  return std::nullopt;
}

void CheckFragments(const EhtRun& run) {
  const EhtJob& job = run.details;
  if (job.fmoFrags.empty() || (job.numFmoFrags == 0 && job.numFcoFrags == 0)) return;
  const char* name = job.numFmoFrags ? "FMO" : "FCO";
  // The whole geometry: before a step has placed them (a Walsh series of no steps), the fragment atoms stand behind.
  std::vector<const EhtAtom*> atoms;
  for (int a = 0; a < run.cell.numAtoms; ++a) atoms.push_back(&run.cell.atoms[a]);
  if (GeometryAtomCount(run.cell) != run.cell.numAtoms)
    for (const GeomFrag& frag : run.cell.geomFrags)
      for (const EhtAtom& atom : frag.atoms) atoms.push_back(&atom);
  std::vector<int> count(atoms.size(), 0);
  for (const FmoFrag& frag : job.fmoFrags) {
    if (frag.atoms.empty()) throw Error(Sprintf("%s: a fragment lists no atoms.", name));
    for (int a : frag.atoms) {
      if (a < 0 || a >= int(atoms.size()))
        throw Error(Sprintf("%s: a fragment names atom %d, which the job does not have.", name, a + 1));
      ++count[a];
    }
  }
  for (int a = 0; a < int(atoms.size()); ++a) {
    if (GetAtomOrbitalRange(run, a)[0] < 0 || count[a] == 1) continue;
    throw Error(Sprintf("%s: atom %d (%s) is in %d fragments; the fragments must hold every atom exactly once.", name,
                        a + 1, atoms[a]->symbol, count[a]));
  }
}

void SetUpFragments(EhtRun& run, std::span<const double> s, std::span<const double> h) {
  const EhtJob& job = run.details;
  const std::size_t n = run.numOrbs;
  const bool molecular = job.executionMode == ExecutionMode::Molecular;
  const bool fmo = job.numFmoFrags != 0;
  run.fragments.assign(job.fmoFrags.size(), {});
  run.Append(";------------------ FMO Analysis --------------\n");
  run.Append(Sprintf("#NUM_FRAGMENTS: %d\n", int(job.fmoFrags.size())));
  for (std::size_t f = 0; f < job.fmoFrags.size(); ++f) {
    FragmentOrbitals& frag = run.fragments[f];
    const std::vector<int> orbitals = FragmentOrbitalList(run, job.fmoFrags[f]);
    const std::size_t m = orbitals.size();
    frag.size = int(m);
    int local = 0;
    for (int atom : job.fmoFrags[f].atoms) {
      const auto [first, end] = GetAtomOrbitalRange(run, atom);
      frag.firstLocal.push_back(first < 0 ? -1 : local);
      if (first >= 0) local += end - first;
    }
    // True matrix elements, whatever the order of the fragment's atoms.
    frag.overlap.assign(m * m, 0.0);
    frag.hamiltonian.assign(m * m, 0.0);
    for (std::size_t a = 0; a < m; ++a)
      for (std::size_t b = a; b < m; ++b) {
        SetElement(frag.overlap, m, a, b, Element(s, n, orbitals[a], orbitals[b]));
        SetElement(frag.hamiltonian, m, a, b, Element(h, n, orbitals[a], orbitals[b]));
      }
    run.Append(Sprintf("\n#Fragment %d <*><*><*><*><*><*><*><*><*><*><*><*>\n", int(f) + 1));
    if (job.printOverlapMat) {
      run.Append(";\t\t --- Overlap Matrix ");
      run.Append(molecular ? "S(R) ---\n" : "S(K) ---\n");
      PrintLabeledMatrix(run, frag.overlap, int(m), int(m), Transposed(job.printOverlapMat), 1e-4, job.lineWidth);
    }
    if (job.printHamilMat) {
      run.Append(";\t\t --- Hamiltonian ");
      run.Append(molecular ? "H(R) ---\n" : "H(K) ---\n");
      PrintLabeledMatrix(run, frag.hamiltonian, int(m), int(m), Transposed(job.printHamilMat), 1e-4, job.lineWidth);
    }
    if (!SolveComplexGeneralized(frag.hamiltonian, frag.overlap, int(m), frag.eigenset))
      ShowMessage("Problems in the FMO diagonalization, try more overlaps.");
    RequireFiniteLevels(frag.eigenset, "of a fragment");
    if (job.printWavefunctions) {
      run.Append(Transposed(job.printWavefunctions)
                     ? ";\t*** Wavefunctions ***  (AO's in rows, MO's in columns, energies INCREASE to the right)\n"
                     : ";\t*** Wavefunctions *** (MO's in rows, AO's in columns, energies INCREASE down)\n");
      run.Append(";\t***> REAL:\n");
      PrintLabeledMatrix(run, frag.eigenset.vectR, int(m), int(m), Transposed(job.printWavefunctions), 1e-4,
                         job.lineWidth);
      if (!molecular) {
        run.Append(";\t***> IMAGINARY:\n");
        PrintLabeledMatrix(run, WrittenImaginaryParts(frag.eigenset), int(m), int(m), Transposed(job.printWavefunctions), 1e-4,
                           job.lineWidth);
      }
    }
    // The job's orbital-occupation overrides count the molecule's levels, not a fragment's.
    std::vector<double> occupations(m, 0.0);
    CheckHomoDegeneracy(run, occupations, job.fmoFrags[f].numElectrons, frag.eigenset, false);
    run.Append("\n#\t****Fragment Energies (in eV) and Occupation Numbers ****\n");
    double total = 0;
    for (std::size_t i = 0; i < m; ++i) {
      run.Append(Sprintf("%d:--->  %8.6lg  [%4.3lf Electrons]\n", int(i) + 1, frag.eigenset.val[i], occupations[i]));
      total += occupations[i] * frag.eigenset.val[i];
    }
    run.Append(Sprintf("Total_Fragment_Energy: %8.6lg\n", total));
    if (fmo) {
      run.out.fmo.push_back(Sprintf("; Fragment %d orbital energies\n", int(f) + 1));
      for (double e : frag.eigenset.val) run.out.fmo.push_back(Sprintf("%lg\n", e));
    }
    // T(a, b) = conj(sum over c of S_f(a, c) C(b, c)).
    frag.tformR.assign(m * m, 0.0);
    frag.tformI.assign(m * m, 0.0);
    for (std::size_t a = 0; a < m; ++a)
      for (std::size_t b = 0; b < m; ++b) {
        Complex sum = 0;
        for (std::size_t c = 0; c < m; ++c)
          sum += Element(frag.overlap, m, a, c) *
                 Complex(frag.eigenset.vectR[b * m + c], frag.eigenset.vectI[b * m + c]);
        frag.tformR[a * m + b] = sum.real();
        frag.tformI[a * m + b] = -sum.imag();
      }
  }
  run.Append(";-o-o-o-o-o-o-o-o- END FMO -o-o-o-o-o-o-\n\n");
}

void PostprocessFragments(EhtRun& run, bool fco) {
  const EhtJob& job = run.details;
  const char* kind = fco ? "FCO" : "FMO";
  if ((fco ? job.numFcoFrags : job.numFmoFrags) == 0 || run.fragments.empty()) {
    ShowMessage(Sprintf("postprocess_%s called with no FMO fragments", kind));
    return;
  }
  const std::size_t n = run.numOrbs;
  const bool molecular = job.executionMode == ExecutionMode::Molecular;
  const char* rk = molecular ? "R" : "K";
  const Eigenset& mos = run.eigenset;
  const std::size_t d = mos.dim;
  const std::vector<int> offsets = FragmentOffsets(run);
  // D(k, b) = sum over the fragment's orbitals i of c(k, i) T(local i, b).
  run.fmoVectR.assign(n * n, 0.0);
  run.fmoVectI.assign(n * n, 0.0);
  for (std::size_t f = 0; f < run.fragments.size(); ++f) {
    const FragmentOrbitals& frag = run.fragments[f];
    const std::vector<int> orbitals = FragmentOrbitalList(run, job.fmoFrags[f]);
    const std::size_t m = frag.size;
    for (std::size_t k = 0; k < n; ++k)
      for (std::size_t l = 0; l < m; ++l) {
        Complex sum = 0;
        for (std::size_t x = 0; x < m; ++x)
          sum += Complex(mos.vectR[k * d + orbitals[x]], mos.vectI[k * d + orbitals[x]]) *
                 Complex(frag.tformR[x * m + l], frag.tformI[x * m + l]);
        run.fmoVectR[k * n + offsets[f] + l] = sum.real();
        run.fmoVectI[k * n + offsets[f] + l] = sum.imag();
      }
  }
  Eigenset basis;
  basis.dim = int(n);
  basis.vectR = run.fmoVectR;
  basis.vectI = run.fmoVectI;
  basis.val = mos.val;
  if (job.printWavefunctions) {
    run.Append(Sprintf("\n;\t Wavefunctions in %s basis \n", kind));
    PrintLabeledMatrix(run, basis.vectR, int(n), int(n), Transposed(job.printWavefunctions), 1e-5, job.lineWidth);
    if (!molecular)
      PrintLabeledMatrix(run, WrittenImaginaryParts(basis), int(n), int(n), Transposed(job.printWavefunctions), 1e-5,
                         job.lineWidth);
    run.Append("\n");
  }
  const std::vector<Column> columns = FragmentColumns(run);
  const std::vector<double> overlap = ToFragmentBasis(run, run.overlap, columns);
  if (job.printOverlapMat) {
    run.Append(Sprintf(";\t\t --- Overlap Matrix in %s basis", kind));
    run.Append(Sprintf("%s_S(%s) ---\n", kind, rk));
    PrintLabeledMatrix(run, overlap, int(n), int(n), Transposed(job.printOverlapMat), 1e-4, job.lineWidth);
  }
  if (job.printHamilMat) {
    const std::vector<double> hamiltonian = ToFragmentBasis(run, run.hamiltonian, columns);
    run.Append(Sprintf(";\t\t --- Hamiltonian Matrix in %s basis", kind));
    run.Append(Sprintf("%s_H(%s) ---\n", kind, rk));
    PrintLabeledMatrix(run, hamiltonian, int(n), int(n), Transposed(job.printHamilMat), 1e-4, job.lineWidth);
  }
  const double electrons = run.cell.numElectrons;
  if (job.printOPMat || job.printROPMat || job.printNetChgs || job.varyZeta) {
    std::vector<double> op, net, gross;
    CalcMullikenPopulations(run, overlap, run.orbitalOccups, basis, op, net, gross);
    if (job.printOPMat) {
      run.Append(Sprintf("\n\n; \tq-q-q-q-q-q-q-q  Mulliken Analysis in %s basis q-q-q-q-q-q-q-q\n", kind));
      run.Append(Sprintf("\n;    %s Mulliken Overlap Population Matrix for %6.3lf electrons:\n", kind, electrons));
      PrintLabeledMatrix(run, op, int(n), int(n), Transposed(job.printOPMat), 1e-5, job.lineWidth);
    }
    if (job.printROPMat) {
      const std::vector<double> reduced = SumFmoPopulations(run, op);
      run.Append(Sprintf("\n;   Reduced %s Mulliken Overlap Population Matrix for %6.3lf electrons:\n", kind,
                         electrons));
      const int count = int(run.fragments.size());
      PrintAtomMatrix(run, reduced, count, count, nullptr, nullptr, job.lineWidth);
    }
  }
  run.fmoChgMat = MultMatrixVectors(overlap, int(n), basis);
  if (job.printChgMat || job.printReducedChgMat)
    run.Append(Sprintf("\n\n# \tq-F-q-F-q-F-q-F  Charge Matrix in %s basis F-q-F-q-F-q-F-q\n", kind));
  if (job.printChgMat) {
    run.Append(Sprintf(";  Complete %s Charge Matrix Independant of Occupation <normalized to 2 electrons>\n", kind));
    PrintLabeledMatrix(run, run.fmoChgMat, int(n), int(n), Transposed(job.printChgMat), 1e-5, job.lineWidth);
  }
  if (fco || !molecular) return;
  std::vector<std::string>& out = run.out.fmo;
  out.push_back("; Molecular orbital energies\n");
  for (double e : mos.val) out.push_back(Sprintf("%lg\n", e));
  out.push_back("; charge matrix\n");
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t b = 0; b < n; ++b) {
      const double q = run.fmoChgMat[k * n + b];
      out.push_back(Sprintf("%6.4lg ", std::abs(q) < 1e-6 ? 0.0 : q));
    }
    out.push_back("\n");
  }
}

}  // namespace osprey
