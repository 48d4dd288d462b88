#include "volume/orbital_model.h"

#include <array>
#include <cmath>

#include "base/constants.h"
#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "preferences/elements.h"

namespace osprey {

namespace {

constexpr double kExponentScale = 1.5;
constexpr int kShellSizes[4] = {1, 3, 5, 7};

struct TypeShell {
  int n = 0;
  double zeta1 = 0, zeta2 = 0, c1 = 0, c2 = 0;
};

struct AtomType {
  std::optional<int> element;
  std::array<TypeShell, 4> shells;
  std::array<int, 3> tables{-1, -1, -1};  // of s, p, d
  int orbitalCount = 0;                   // all shells, f included: the coefficients of one atom
};

double Factorial(int n) {
  double f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

std::string Upper(std::string_view line) { return ToUpper(Trim(line)); }

AtomType ParseType(std::string_view line) {
  const auto f = SplitWords(line);
  if (f.size() < 19) throw Error(Sprintf("An orbital parameter line has %d of its 19 fields: \"%s\".", int(f.size()),
                                         std::string{line}));
  AtomType type;
  type.element = ElementIndexOfSymbol(f[0]);
  auto number = [&](int i) { return RequireDouble(f[i]); };
  auto whole = [&](int i) { return RequireInt(f[i]); };
  type.shells[0] = {whole(1), number(2) * kExponentScale};
  type.shells[1] = {whole(4), number(5) * kExponentScale};
  type.shells[2] = {whole(7), number(8) * kExponentScale, number(11) * kExponentScale, number(10), number(12)};
  type.shells[3] = {whole(13), number(14) * kExponentScale, number(17) * kExponentScale, number(16),
                    number(18)};
  for (int l = 0; l < 4; ++l)
    if (type.shells[l].n != 0) type.orbitalCount += kShellSizes[l];
  return type;
}

RadialTable Tabulate(const TypeShell& shell) {
  RadialTable table;
  table.values.resize(RadialTable::kPoints);
  const bool doubleZeta = shell.c1 != 0 && shell.c2 != 0;
  for (int i = 0; i < RadialTable::kPoints; ++i) {
    const double r = i * RadialTable::kStep * kSlaterBohrPerAngstrom;
    table.values[i] = doubleZeta ? SlaterRadial(shell.n, r, shell.zeta1, shell.zeta2, shell.c1, shell.c2)
                                 : SlaterRadial(shell.n, r, shell.zeta1, 0, 0, 0);
  }
  return table;
}

constexpr std::array<Angular, 9> kAngulars{Angular::S,     Angular::Px,  Angular::Py,  Angular::Pz, Angular::Dx2y2,
                                           Angular::Dz2,   Angular::Dxy, Angular::Dxz, Angular::Dyz};

double AngularFactor(Angular kind, const Vector3& d, double r, double r2) {
  static const double s3 = std::sqrt(3.0), s5 = std::sqrt(5.0), s15 = std::sqrt(15.0);
  switch (kind) {
    case Angular::S: return 1;
    case Angular::Px: return s3 * d.x / r;
    case Angular::Py: return s3 * d.y / r;
    case Angular::Pz: return s3 * d.z / r;
    case Angular::Dx2y2: return s15 / 2 * (d.x * d.x - d.y * d.y) / r2;
    case Angular::Dz2: return s5 * (d.z * d.z - (d.x * d.x + d.y * d.y) / 2) / r2;
    case Angular::Dxy: return s15 * d.x * d.y / r2;
    case Angular::Dxz: return s15 * d.x * d.z / r2;
    case Angular::Dyz: return s15 * d.y * d.z / r2;
  }
  return 0;
}

class MoLineReader {
 public:
  MoLineReader(const std::vector<std::string>& lines, const molData& record) : lines_{lines}, record_{record} {}

  OrbitalModel Read() {
    Seek([](const std::string& l) { return l == "#BEGIN_PARMS"; }, "#begin_parms");
    std::vector<AtomType> types;
    for (;;) {
      const std::string line = Next("#end_parms");
      if (Upper(line) == "#END_PARMS") break;
      types.push_back(ParseType(line));
    }
    MakeCentres(types);
    const std::string count = Seek([](const std::string& l) { return Contains(l, "#NUM_MOS"); }, "#Num_MOs");
    const int blocks = RequireInt(After(count, " "));
    if (blocks < 0 || blocks > 100000) throw Error(Sprintf("The orbital lines announce %d orbitals.", blocks));
    for (int m = 0; m < blocks; ++m) {
      const std::string descriptor = Next("the orbital descriptors");
      model_.moNumbers.push_back(RequireInt(Before(Trim(descriptor), " ")));
    }
    for (OrbitalCentre& centre : model_.centres)
      for (CentreOrbital& orbital : centre.orbitals) orbital.coefficients.assign(blocks, 0.0);
    for (int m = 0; m < blocks; ++m) ReadBlock(m);
    return std::move(model_);
  }

 private:
  // The next line that is not empty, trimmed.
  std::string Next(const char* what) {
    while (at_ < lines_.size()) {
      const std::string_view line = Trim(lines_[at_++]);
      if (!line.empty()) return std::string{line};
    }
    throw Error(Sprintf("The orbital lines end before %s.", what));
  }

  template <typename Test>
  std::string Seek(Test test, const char* what) {
    for (;;) {
      std::string line = Next(what);
      if (test(Upper(line))) return line;
    }
  }

  void MakeCentres(const std::vector<AtomType>& types) {
    if (types.empty()) throw Error("The orbital lines hold no atom parameters.");
    std::vector<int> tableOf(types.size() * 3, -1);
    const int frame = record_.Frame();
    for (const AtomRecord& atom : record_.atoms) {
      OrbitalCentre centre;
      centre.position = atom.GetPosition(frame);
      int typeIndex = -1;
      // The last parameter line of an element counts.
      for (std::size_t t = 0; t < types.size(); ++t)
        if (types[t].element && *types[t].element == atom.element) typeIndex = int(t);
      counts_.push_back(typeIndex < 0 ? 0 : types[typeIndex].orbitalCount);
      if (typeIndex >= 0) {
        const AtomType& type = types[typeIndex];
        int angular = 0;
        for (int l = 0; l < 3; ++l) {
          if (type.shells[l].n == 0) {
            angular += kShellSizes[l];
            continue;
          }
          int& table = tableOf[typeIndex * 3 + l];
          if (table < 0) {
            table = int(model_.tables.size());
            model_.tables.push_back(Tabulate(type.shells[l]));
          }
          for (int k = 0; k < kShellSizes[l]; ++k) centre.orbitals.push_back({kAngulars[angular++], table, {}});
        }
      }
      model_.centres.push_back(std::move(centre));
    }
  }

  // "; atom" lines name the atom whose coefficients follow: all of its orbitals, of which s, p and d are kept.
  void ReadBlock(int m) {
    Seek([](const std::string& l) { return Contains(l, "#BEGIN_MO"); }, "an announced #begin_mo block");
    for (;;) {
      const std::string line = Next("the end of an orbital block");
      const std::string upper = Upper(line);
      if (upper == "#END_MO") return;
      if (!line.starts_with(";")) throw Error(Sprintf("An orbital block holds \"%s\" where an atom is due.", line));
      const int atom = RequireInt(Before(Trim(std::string_view{line}.substr(1)), " ")) - 1;
      if (atom < 0 || atom >= int(model_.centres.size()))
        throw Error(Sprintf("An orbital block names atom %d, but the structure has %d.", atom + 1,
                            int(model_.centres.size())));
      OrbitalCentre& centre = model_.centres[atom];
      for (int w = 0; w < counts_[atom]; ++w) {
        const std::string value = Next("the end of an orbital block");
        if (value.starts_with(";") || value.starts_with("#"))
          throw Error(Sprintf("The coefficients of atom %d in orbital block %d are cut off.", atom + 1, m + 1));
        if (w < int(centre.orbitals.size())) centre.orbitals[w].coefficients[m] = RequireDouble(Before(Trim(value), " "));
      }
    }
  }

  const std::vector<std::string>& lines_;
  const molData& record_;
  std::size_t at_ = 0;
  OrbitalModel model_;
  std::vector<int> counts_;  // coefficients of each atom
};

}  // namespace

double SlaterRadial(int n, double r, double zeta1, double zeta2, double c1, double c2) {
  auto term = [&](double z) {
    const double norm = std::sqrt(std::pow(2 * z, 2 * n + 1)) / (4 * kPi * std::sqrt(Factorial(2 * n)));
    return norm * std::pow(r, n - 1) * std::exp(-z * r);
  };
  if (n < 1 || n > 7) return 0;
  if (c1 != 0 && c2 != 0) return c1 * term(zeta1) + c2 * term(zeta2);
  return term(zeta1);
}

OrbitalModel ReadMoLines(const std::vector<std::string>& lines, const molData& record) {
  return MoLineReader{lines, record}.Read();
}

std::optional<int> BlockOfOrbital(const OrbitalModel& model, int number) {
  for (std::size_t b = 0; b < model.moNumbers.size(); ++b)
    if (model.moNumbers[b] == number) return int(b);
  return std::nullopt;
}

double EvaluateOrbital(const OrbitalModel& model, int mo, const Vector3& point) {
  double psi = 0;
  for (const OrbitalCentre& centre : model.centres) {
    const Vector3 d = point - centre.position;
    const double r2 = d.Dot(d);
    const double r = std::sqrt(r2);
    if (r <= 0 || r >= RadialTable::kReach) continue;
    const std::size_t index = std::size_t(r / RadialTable::kStep + 0.5);
    for (const CentreOrbital& orbital : centre.orbitals) {
      const double c = orbital.coefficients[mo];
      if (std::abs(c) <= 0.001) continue;
      const std::vector<double>& values = model.tables[orbital.table].values;
      if (index >= values.size()) continue;
      psi += AngularFactor(orbital.angular, d, r, r2) * c * 2 * values[index];
    }
  }
  return psi;
}

}  // namespace osprey
