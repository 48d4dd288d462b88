#include "interfaces/gulp/gin_writer.h"

#include <charconv>
#include <unordered_map>

#include "base/error.h"
#include "base/text.h"
#include "base/tokens.h"
#include "export/symmetric_contents.h"
#include "preferences/elements.h"

namespace osprey {
namespace {

// The shortest text that reads back as the same number: a charge of 0.86902 stays 0.86902.
std::string Exact(double value) {
  char buffer[32];
  const auto [end, problem] = std::to_chars(std::begin(buffer), std::end(buffer), value);
  return problem == std::errc{} ? std::string(buffer, end) : Sprintf("%.17g", value);
}

std::string_view KindWord(AtomKind kind) { return kind == AtomKind::Shell ? "shel" : "core"; }

class GinText {
 public:
  GinText(const molData& record, const GulpSettings& settings) : record_{record}, settings_{settings} {}

  std::string text;

  // The charge of the atom's species in the table, which the user may have edited; else the atom's own.
  double ChargeOf(const AtomRecord& atom, std::string_view name) const {
    for (const GulpSpecies& species : settings_.species) {
      if (species.name == name && species.kind == atom.kind) return species.charge;
    }
    return atom.Values(AtomValue::Charge1).empty() ? 0 : atom.GetCharge(record_.Frame());
  }

  void AtomLine(const AtomRecord& atom, std::string_view name, const Vector3& position) {
    text += Sprintf("%s %s %.6f %.6f %.6f %s %s 0.0 1 1 1\n", std::string{name}, std::string{KindWord(atom.kind)},
                    position.x, position.y, position.z, Exact(ChargeOf(atom, name)), Exact(atom.occupancy));
  }

  // The shell of a core, where it has one that is not shown on its own.
  const AtomRecord* ShellOf(const AtomRecord& core) const {
    if (core.partner == AtomId::None) return nullptr;
    const AtomRecord* shell = record_.atoms.Find(core.partner);
    return shell && shell->kind == AtomKind::Shell && shell->HasPosition(record_.Frame()) ? shell : nullptr;
  }

  Vector3 ShellOffset(const AtomRecord& core, const AtomRecord& shell) const {
    return shell.GetPosition(record_.Frame()) - core.GetPosition(record_.Frame());
  }

  void Crystal(GulpJobType type) {
    const SymmetricContents contents = CollectSymmetricContents(record_, IsStandard);
    const CellConstants& c = contents.cell.Constants();
    text += Sprintf("cell\n%.6f %.6f %.6f %.6f %.6f %.6f%s\n", c.a, c.b, c.c, c.alpha, c.beta, c.gamma,
                    type == GulpJobType::Optimization ? " 1 1 1 1 1 1" : "");
    text += Sprintf("space\n%d\n", contents.setting().number);
    text += "fractional\n";
    for (const ExportAtom& site : contents.sites) {
      const std::string symbol{site.symbol()};
      AtomLine(*site.atom, symbol, site.fractional);
      if (const AtomRecord* shell = ShellOf(*site.atom))
        AtomLine(*shell, symbol, site.fractional + contents.cell.ToFractional(ShellOffset(*site.atom, *shell)));
    }
  }

  void Molecule() {
    text += "cartesian\n";
    std::unordered_map<AtomId, int> numbers;
    for (const ExportAtom& shown : ShownAtoms(record_)) {
      if (shown.atom->IsGhost()) continue;
      const std::string name = shown.atom->label.empty() ? std::string{shown.symbol()} : shown.atom->label;
      AtomLine(*shown.atom, name, shown.position);
      numbers[shown.atom->id] = static_cast<int>(numbers.size()) + 1;
      if (const AtomRecord* shell = ShellOf(*shown.atom)) {
        AtomLine(*shell, name, shown.position + ShellOffset(*shown.atom, *shell));
        numbers[shell->id] = static_cast<int>(numbers.size()) + 1;
      }
    }
    connects_ = Connects(numbers);
  }

  // Bonds between written atoms, by their place in the input; bonds with an atom that is not written are left out.
  std::string Connects(const std::unordered_map<AtomId, int>& numbers) const {
    std::string lines;
    for (const BondRecord& bond : record_.CurrentStep().bonds) {
      const auto first = numbers.find(bond.atom1), second = numbers.find(bond.atom2);
      if (first == numbers.end() || second == numbers.end()) continue;
      const std::string_view word = bond.type == BondType::Single       ? "single "
                                    : bond.type == BondType::Conjugated ? "resonant "
                                                                        : "";
      lines += Sprintf("connect %d %d %s0 0 0\n", first->second, second->second, std::string{word});
    }
    return lines;
  }

  void Species() {
    if (settings_.species.empty()) return;
    text += "species\n";
    for (const GulpSpecies& species : settings_.species)
      text += Sprintf("%s %s %s\n", species.name, std::string{KindWord(species.kind)}, Exact(species.charge));
  }

  std::string connects_;

 private:
  // GULP states a group by its number, which means the standard setting in origin 1.
  static bool IsStandard(const SpaceGroupSetting& setting) {
    return setting.originChoice == 1 && setting.axisChoice == AxisChoice::Standard && HasStandardAxes(setting) &&
           SettingExists(setting) && setting.axisSetting.empty();
  }

  const molData& record_;
  const GulpSettings& settings_;
};

std::string_view KeywordOf(GulpJobType type) {
  switch (type) {
    case GulpJobType::SinglePoint: return "single";
    case GulpJobType::Optimization: return "opti";
    case GulpJobType::MolecularDynamics: return "md";
  }
  return "single";
}

}  // namespace

double GuessedGulpCharge(int atomicNumber) {
  const int valence = ValenceElectronsOfZ(atomicNumber, false);
  return valence <= 4 ? valence : valence - 8;
}

void GuessGulpCharges(GulpSettings& settings) {
  for (GulpSpecies& species : settings.species) {
    if (species.element > 0) species.charge = GuessedGulpCharge(species.element);
  }
}

std::string WriteGin(const molData& record, const GulpJob& job, const GulpSettings& settings) {
  GinText gin{record, settings};
  gin.text = std::string{KeywordOf(job.type)} + "\n\n";
  if (record.cell) {
    gin.Crystal(job.type);
  } else {
    gin.Molecule();
  }
  gin.text += "\n";
  gin.Species();
  if (!gin.connects_.empty()) gin.text += gin.connects_ + "\n";
  if (!job.library.empty()) {
    gin.text += "library " + job.library + "\n\n";
  } else {
    for (const GulpPotential& potential : job.potentials) {
      try {
        gin.text += GulpPotentialLines(potential);
      } catch (const Error& problem) {
        ShowMessage(problem.what());
      }
    }
  }
  gin.text += job.outputLines;
  return gin.text;
}

}  // namespace osprey
