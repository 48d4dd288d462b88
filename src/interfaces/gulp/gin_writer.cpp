#include "interfaces/gulp/gin_writer.h"

#include <unordered_map>

#include "base/error.h"
#include "base/text.h"
#include "base/tokens.h"
#include "export/symmetric_contents.h"
#include "interfaces/gulp/gulp_species_table.h"
#include "preferences/elements.h"

namespace osprey {
namespace {

std::string_view KindWord(AtomKind kind) { return kind == AtomKind::Shell ? "shel" : "core"; }

// The shell of a core, where it has one that is not shown on its own.
const AtomRecord* ShellOf(const molData& record, const AtomRecord& core) {
  if (core.partner == AtomId::None) return nullptr;
  const AtomRecord* shell = record.atoms.Find(core.partner);
  return shell && shell->kind == AtomKind::Shell && shell->HasPosition(record.Frame()) ? shell : nullptr;
}

Vector3 ShellOffset(const molData& record, const AtomRecord& core, const AtomRecord& shell) {
  return shell.GetPosition(record.Frame()) - core.GetPosition(record.Frame());
}

// GULP states a group by its number, which means the standard setting in origin 1.
bool IsStandard(const SpaceGroupSetting& setting) {
  return setting.originChoice == 1 && setting.axisChoice == AxisChoice::Standard && HasStandardAxes(setting) &&
         SettingExists(setting) && setting.axisSetting.empty();
}

std::vector<GulpListedAtom> ListCrystal(const molData& record, const SymmetricContents& contents) {
  std::vector<GulpListedAtom> listed;
  for (const ExportAtom& site : contents.sites) {
    const std::string symbol{site.symbol()};
    listed.push_back({site.atom, symbol, site.fractional});
    if (const AtomRecord* shell = ShellOf(record, *site.atom))
      listed.push_back(
          {shell, symbol, site.fractional + contents.cell.ToFractional(ShellOffset(record, *site.atom, *shell))});
  }
  return listed;
}

std::vector<GulpListedAtom> ListMolecule(const molData& record) {
  std::vector<GulpListedAtom> listed;
  for (const ExportAtom& shown : ShownAtoms(record)) {
    if (shown.atom->IsGhost()) continue;
    const std::string name = shown.atom->label.empty() ? std::string{shown.symbol()} : shown.atom->label;
    listed.push_back({shown.atom, name, shown.position});
    if (const AtomRecord* shell = ShellOf(record, *shown.atom))
      listed.push_back({shell, name, shown.position + ShellOffset(record, *shown.atom, *shell)});
  }
  return listed;
}

// A charge or occupancy as GULP reads it. An empty one would let the next number take its place, and a word would
// not be read as a number at all.
std::string RowNumber(std::string_view text, std::string_view what, std::size_t row, std::string_view name) {
  if (std::optional<std::string> number = GulpNumberText(text)) return *number;
  const std::string fault =
      IsBlank(text) ? std::string{"is empty"} : Sprintf("is no number: \"%s\"", std::string{Trim(text)});
  throw Error{Sprintf("The %s of atom %d (%s) on the Elements page %s.", std::string{what}, static_cast<int>(row) + 1,
                      std::string{name}, fault)};
}

class GinText {
 public:
  GinText(const molData& record, const GulpJob& job, const GulpSettings& settings)
      : record_{record}, job_{job}, settings_{settings} {}

  std::string text;

  void AtomLines(const std::vector<GulpListedAtom>& listed) {
    rows_ = settings_.rows.size() == listed.size() ? settings_.rows : FillGulpAtomTable(record_, job_.species);
    for (std::size_t i = 0; i < listed.size(); ++i) {
      const Vector3& p = listed[i].position;
      const std::string kind{KindWord(listed[i].atom->kind)};
      const std::string who = listed[i].name + " " + kind;
      text += Sprintf("%s %s %.6f %.6f %.6f %s %s 0.0 1 1 1\n", listed[i].name, kind, p.x, p.y, p.z,
                      RowNumber(rows_[i].charge, "charge", i, who), RowNumber(rows_[i].occupancy, "occupancy", i, who));
    }
  }

  void Crystal(GulpJobType type) {
    const SymmetricContents contents = CollectSymmetricContents(record_, IsStandard);
    const CellConstants& c = contents.cell.Constants();
    // Angles keep six decimals: three would move the atoms of a long oblique cell by more than its positions' digits.
    text += Sprintf("cell\n%.6f %.6f %.6f %.6f %.6f %.6f%s\n", c.a, c.b, c.c, c.alpha, c.beta, c.gamma,
                    type == GulpJobType::Optimization ? " 1 1 1 1 1 1 " : "");
    text += Sprintf("space\n%d\n", contents.setting().number);
    text += "frac\n";
    listed_ = ListCrystal(record_, contents);
    AtomLines(listed_);
  }

  void Molecule() {
    text += "cartesian\n";
    listed_ = ListMolecule(record_);
    AtomLines(listed_);
    std::unordered_map<AtomId, int> numbers;
    for (const GulpListedAtom& atom : listed_) numbers[atom.atom->id] = static_cast<int>(numbers.size()) + 1;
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

  // "name B A" for each row's species text "A/B"; the first of a name and kind counts. The block ends with an empty
  // line, also when no row has a species.
  void Species() {
    std::string lines;
    std::vector<std::pair<std::string, AtomKind>> written;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const std::string& species = rows_[i].species;
      const std::pair<std::string, AtomKind> key{listed_[i].name, listed_[i].atom->kind};
      if (species.empty() || std::ranges::find(written, key) != written.end()) continue;
      written.push_back(key);
      const std::size_t slash = std::min(species.find('/'), species.size());
      const std::string_view a = std::string_view{species}.substr(0, slash);
      const std::string_view b = slash < species.size() ? std::string_view{species}.substr(slash + 1) : "";
      lines += Sprintf("%s %s %s\n", key.first, std::string{b}, std::string{a});
    }
    if (!lines.empty()) text += "Species\n" + lines;
    if (!listed_.empty()) text += "\n";
  }

  std::string connects_;

 private:
  const molData& record_;
  const GulpJob& job_;
  const GulpSettings& settings_;
  std::vector<GulpListedAtom> listed_;
  std::vector<GulpAtomRow> rows_;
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

std::vector<GulpListedAtom> ListGulpAtoms(const molData& record) {
  return record.cell ? ListCrystal(record, CollectSymmetricContents(record, IsStandard)) : ListMolecule(record);
}

std::string WriteGin(const molData& record, const GulpJob& job, const GulpSettings& settings) {
  GinText gin{record, job, settings};
  gin.text = std::string{KeywordOf(job.type)} + " \n\n";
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
