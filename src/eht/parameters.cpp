// Atomic parameters: each atom's shells from the parameter table, or from a custom "*" line of the job, and the
// position and parameter reports.
#include <cmath>

#include "base/text.h"
#include "base/typed_numbers.h"
#include "eht/engine.h"

namespace osprey {

namespace {

const char* const kParameterLines[] = {
#include "eht_parameters.inc"
};

int ShellOfLetter(std::string_view field) {
  if (field.empty()) return -1;
  switch (field.front()) {
    case 's': case 'S': return 0;
    case 'p': case 'P': return 1;
    case 'd': case 'D': return 2;
    case 'f': case 'F': return 3;
    default: return -1;
  }
}

// A field of a table line, read whole; one left off the end of the line reads as 0.
double TableNumber(const std::vector<std::string_view>& f, std::size_t i, std::string_view line) {
  if (i >= f.size()) return 0;
  if (const std::optional<double> value = ReadTypedNumber(f[i])) return *value;
  throw Error(Sprintf("The parameter table's line \"%s\" has \"%s\" where a number belongs.", std::string{line},
                      std::string{f[i]}));
}

int TableInteger(const std::vector<std::string_view>& f, std::size_t i, std::string_view line) {
  if (i >= f.size()) return 0;
  if (const std::optional<int> value = ReadTypedInteger(f[i])) return *value;
  throw Error(Sprintf("The parameter table's line \"%s\" has \"%s\" where a whole number belongs.", std::string{line},
                      std::string{f[i]}));
}

// One line of the table: symbol, Z, valence electrons, zetas, n, shell, Hii, exponents, coefficients.
void ApplyTableLine(EhtAtom& atom, const std::vector<std::string_view>& f, std::string_view line) {
  auto field = [&](std::size_t i) { return i < f.size() ? f[i] : std::string_view{}; };
  atom.atNumber = TableInteger(f, 1, line);
  atom.numValence = TableInteger(f, 2, line);
  const int l = ShellOfLetter(field(5));
  if (l < 0) return;
  Shell& shell = atom.shells[l];
  shell.hii = TableNumber(f, 6, line);
  shell.n = shell.hii != 0 ? TableInteger(f, 4, line) : 0;
  shell.zeta1 = TableNumber(f, 7, line);
  if (l < 2) return;
  shell.c1 = TableNumber(f, 9, line);
  if (TableInteger(f, 3, line) == 2) {
    shell.zeta2 = TableNumber(f, 8, line);
    shell.c2 = TableNumber(f, 10, line);
    NormaliseDoubleZeta(shell.n, shell.zeta1, shell.zeta2, shell.c1, shell.c2);
  }
}

bool HasUsableShell(const EhtAtom& atom) {
  for (const Shell& shell : atom.shells)
    if (shell.n != 0 && shell.zeta1 > 0) return true;
  return false;
}

// The run of table lines whose symbol equals the atom's.
void ApplyTable(EhtAtom& atom, const EhtParameterTable& table) {
  bool matched = false;
  for (const std::string& text : table.lines) {
    const std::string_view line = Trim(text);
    if (line.empty() || line.front() == ';') continue;
    const auto fields = SplitWords(line);
    const bool same = EqualsIgnoringCase(fields[0], atom.symbol);
    if (!same && matched) break;
    if (same) ApplyTableLine(atom, fields, line);
    matched = matched || same;
  }
  // Rows with Hii 0 define no orbital: an element without a usable row would count electrons it has no room for.
  if (!HasUsableShell(atom))
    throw Error(Sprintf("The parameter table has no extended-Hueckel parameters for the element %s; give the atom "
                        "a custom \"*\" type with its own parameter line after PARAMETERS.",
                        atom.symbol));
}

// The 21-field custom line: symbol, Z, valence, then n, exponent, Hii for s and p, and for d and f also c1, zeta2, c2.
// A value left off the end of the line reads as 0.
EhtAtom ParseCustomLine(std::string_view line) {
  const auto f = SplitWords(line);
  auto field = [&](std::size_t i) { return i < f.size() ? f[i] : std::string_view{}; };
  auto number = [&](std::size_t i) { return JobNumber(field(i), line); };
  auto integer = [&](std::size_t i) { return JobInteger(field(i), line); };
  EhtAtom atom;
  atom.symbol = ToUpper(field(0).substr(0, 10));
  atom.atNumber = integer(1);
  atom.numValence = integer(2);
  for (int l = 0; l < kShellKinds; ++l) {
    const std::size_t first = l < 2 ? 3 + 3 * l : 9 + 6 * (l - 2);
    Shell& shell = atom.shells[l];
    shell.n = integer(first);
    shell.zeta1 = number(first + 1);
    shell.hii = number(first + 2);
    if (l < 2) continue;
    shell.c1 = number(first + 3);
    shell.zeta2 = number(first + 4);
    shell.c2 = number(first + 5);
    if (shell.c2 != 0) NormaliseDoubleZeta(shell.n, shell.zeta1, shell.zeta2, shell.c1, shell.c2);
  }
  return atom;
}

// The Slater overlaps hold principal quantum numbers 1 to 7, each above its shell's l, and positive exponents: a
// Slater function of exponent 0 is no orbital (it would overlap nothing), one below 0 grows without bound.
void CheckShells(const EhtAtom& atom) {
  static constexpr std::array<char, kShellKinds> kLetters{'s', 'p', 'd', 'f'};
  for (int l = 0; l < kShellKinds; ++l) {
    const Shell& shell = atom.shells[l];
    const int n = shell.n;
    if (n != 0 && (n <= l || n > 7))
      throw Error(Sprintf("The parameters of %s give its %c shell the principal quantum number %d; it must lie "
                          "between %d and 7.",
                          atom.symbol, kLetters[l], n, l + 1));
    if (n == 0) continue;
    const bool second = l >= 2 && shell.c2 != 0;
    for (const double zeta : {shell.zeta1, second ? shell.zeta2 : 1.0})
      if (!(zeta > 0 && std::isfinite(zeta)))
        throw Error(Sprintf("The parameters of %s give its %c shell the Slater exponent %g; an exponent must be above "
                            "0.",
                            atom.symbol, kLetters[l], zeta));
  }
}

void ApplyCustom(EhtAtom& atom, const EhtAtom& type) {
  const int which = atom.whichAtom;
  const Point3 loc = atom.loc;
  const ZmatrixPlace zmat = atom.zmat;
  atom = type;
  atom.whichAtom = which;
  atom.loc = loc;
  atom.zmat = zmat;
}

}  // namespace

const EhtParameterTable& StandardEhtParameters() {
  static const EhtParameterTable table{std::vector<std::string>(std::begin(kParameterLines), std::end(kParameterLines))};
  return table;
}

void NormaliseDoubleZeta(int n, double z1, double z2, double& c1, double& c2) {
  const double s = std::pow(4 * z1 * z2 / ((z1 + z2) * (z1 + z2)), n + 0.5);
  const double norm = std::sqrt(c1 * c1 + c2 * c2 + 2 * s * c1 * c2);
  if (norm == 0 || !std::isfinite(norm)) return;
  c1 /= norm;
  c2 /= norm;
}

void FillAtomicParms(EhtRun& run, std::vector<EhtAtom>& atoms, int count, const EhtParameterTable& table) {
  std::vector<EhtAtom> customTypes;
  for (const std::string& line : run.details.customParameterLines) customTypes.push_back(ParseCustomLine(line));
  for (int i = 0; i < count && i < int(atoms.size()); ++i) {
    EhtAtom& atom = atoms[i];
    if (atom.symbol.starts_with("&")) {
      atom.atNumber = -1;
      continue;
    }
    atom.symbol = ToUpper(atom.symbol);
    if (atom.symbol.starts_with("*")) {
      const auto type = std::find_if(customTypes.begin(), customTypes.end(),
                                     [&](const EhtAtom& t) { return t.symbol == atom.symbol; });
      if (type == customTypes.end())
        throw Error(Sprintf("The custom atom type %s has no parameter line; give one beginning with %s after "
                            "PARAMETERS.",
                            atom.symbol, atom.symbol));
      ApplyCustom(atom, *type);
    } else {
      atom.shells = {};
      ApplyTable(atom, table);
    }
    CheckShells(atom);
  }
}

void PrintAtomicPositions(EhtRun& run, std::span<const EhtAtom> atoms, bool usingZmat, bool usingXtalCoords) {
  run.Append("; ********* Atoms within the unit cell:  *********\n");
  run.Append("# NUMBER OF ATOMS: \n");
  run.Append(Sprintf("\t%d\n", int(atoms.size())));
  run.Append(usingZmat ? "# Z-Matrix orientation of atoms:\n"
                       : usingXtalCoords ? "# Crystallographic coordinates of atoms:\n" : "# ATOMIC POSITIONS\n");
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const EhtAtom& a = atoms[i];
    if (usingZmat)
      run.Append(Sprintf("%4d %.4s % 4d % -8.6f % 4d % -8.6f % 4d % 8.6f\n", int(i) + 1, a.symbol, a.zmat.ref[0] + 1,
                         a.zmat.bondLength, a.zmat.ref[1] + 1, a.zmat.alpha, a.zmat.ref[2] + 1, a.zmat.beta));
    else
      run.Append(Sprintf("%4d %.4s % -8.6f % -8.6f % -8.6f\n", int(i) + 1, a.symbol, a.loc[0], a.loc[1], a.loc[2]));
  }
}

namespace {

void PrintShellLines(EhtRun& run, const EhtAtom& a) {
  const Shell& s = a.shell(ShellKind::S);
  const Shell& p = a.shell(ShellKind::P);
  const Shell& d = a.shell(ShellKind::D);
  const Shell& f = a.shell(ShellKind::F);
  if (s.n) run.Append(Sprintf("\t%dS: %10.4lf %10.4lf\n", s.n, s.hii, s.zeta1));
  if (p.n) run.Append(Sprintf("\t%dP: %10.4lf %10.4lf\n", p.n, p.hii, p.zeta1));
  if (d.n)
    run.Append(Sprintf("\t%dD: %10.4lf %10.4lf %10.4lf %10.4lf %10.4lf\n", d.n, d.hii, d.c1, d.zeta1, d.c2, d.zeta2));
  if (f.n)
    run.Append(Sprintf("\t%dF: %10.4lf %10.4lf %10.4lf %10.4lf %10.4lf\n", f.n, f.hii, f.c1, f.zeta1, f.c2, f.zeta2));
}

}  // namespace

void PrintAtomicParms(EhtRun& run, std::span<const EhtAtom> atoms, bool print) {
  const EhtJob& job = run.details;
  const bool iterating = job.varyZeta || job.doChgIt || job.doMullerIt;
  run.atomTypes.clear();
  for (const EhtAtom& atom : atoms) {
    const bool known = std::any_of(run.atomTypes.begin(), run.atomTypes.end(),
                                   [&](const EhtAtom& t) { return t.symbol == atom.symbol; });
    if (iterating || atom.varyParams || !known) run.atomTypes.push_back(atom);
  }
  if (!print) return;
  for (const char* text : {"\n", "\n", "# ******** Extended Hueckel Parameters ********\n",
                           ";  FORMAT  quantum number orbital: Hii, <c1>, exponent1,<c2>, <exponent2>\n", "\n"})
    run.Append(text);
  for (const EhtAtom& type : run.atomTypes) {
    const bool own = type.whichAtom < int(atoms.size()) &&
                     (job.varyZeta || ((job.doChgIt || job.doMullerIt) && atoms[type.whichAtom].varyParams));
    if (own) {
      const EhtAtom& a = atoms[type.whichAtom];
      run.Append(Sprintf("ATOM: %s(%d)   Atomic number: %d  # Valence Electrons: %d\n", a.symbol, a.whichAtom + 1,
                         a.atNumber, a.numValence));
      PrintShellLines(run, a);
    } else {
      run.Append(Sprintf("ATOM: %s   Atomic number: %d  # Valence Electrons: %d\n", type.symbol, type.atNumber,
                         type.numValence));
      PrintShellLines(run, type);
    }
  }
}

}  // namespace osprey
