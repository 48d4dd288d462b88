#include "loader/property_table.h"

#include "base/text.h"
#include "loader/load_property.h"

namespace osprey {
namespace {

using enum PropertyType;

// clang-format off
constexpr PropertyRule kPropertyTable[] = {
    {LmtoDos, nullptr, "LMTO DOS Property\n", "INIT"},
    {LmtoDosWide, nullptr, "LMTO DOS64 Property\n", "INIT"},
    {LmtoAdos, nullptr, "LMTO ADOS Property\n", "INIT"},
    {LmtoCopl, nullptr, "LMTO COHP Property\n", "INIT"},
    {LmtoBnds, nullptr, "LMTO BAND Property\n", "INIT"},
    {LmtoEign, nullptr, "LMTO Fat-BAND Property\n", "INIT"},
    {FploDos, nullptr, "FPLO DOS Property\n", "=.in"},
    {Doscar, nullptr, "VASP DOS Property\n", "POSCAR"},
    {DensityOfEnergy, nullptr, "Lobster DOE Property\n", "POSCAR"},
    {Fatband, nullptr, "Lobster FATBAND Property\n", "POSCAR"},
    {OutputtDos, nullptr, "Wien2K DOS Property\n"},
    {BandstructDat, nullptr, "DFTB+ Band Property\n"},
    {DosDat, nullptr, "DFTB+ DOS Property\n"},
    {Phonons, nullptr, "Phonon Property\n"},
    {VaspBands, nullptr, "VASP BAND Property\n", "POSCAR"},
    {EhtBands, nullptr, "EHT BAND Property\n"},
    {Diffraction, nullptr, "X-Ray Diffraction Property\n"},
    {SiestaBands, nullptr, "Siesta BAND Property\n"},
    {CrystalDos, nullptr, "Crystal06 DOS Property\n"},
    {CrystalBands, nullptr, "Crystal06 Band Property\n"},
    {EhtDos, nullptr, "EHT DOS Property\n"},
    {EhtCoop, nullptr, "EHT COOP Property\n"},
    {ElkPdos, nullptr, "EXCITING DOS Property\n"},
    {ElkBands, nullptr, "EXCITING BAND Property\n"},
    {AbinitDos, nullptr},
    {AbinitBands, nullptr},
    {RadialDistribution, nullptr, "RDF Property\n"},
    {Cohpcar, nullptr, "Lobster COHP Property\n", "POSCAR"},
    {KspaceCohp, nullptr},
    {Coopcar, nullptr, "Lobster COOP Property\n", "POSCAR"},
    {BandBlocks, nullptr},
    {WavefunctionPlot, nullptr},
};
// clang-format on

enum class Where { Anywhere, Start, AfterStart };

struct NameRule {
  std::string_view marker;
  Where where;
  PropertyType type;
  std::string_view alsoAnywhere{};
};

// The first that fits the upper-cased name decides.
constexpr NameRule kNameRules[] = {
    {"+DOS", Where::Anywhere, FploDos},
    {".OUTPUTT", Where::AfterStart, OutputtDos},
    {".DOS", Where::AfterStart, EhtDos},
    {"_DOS", Where::AfterStart, AbinitDos},
    {"PDOS", Where::Start, ElkPdos},
    {"_EIG", Where::AfterStart, AbinitBands},
    {"BAND.OUT", Where::Start, ElkBands},
    {"DOSCAR", Where::Start, Doscar},
    {"DENSITYOFENERGY.LOBSTER", Where::Start, DensityOfEnergy},
    {"EIGENVAL", Where::Start, VaspBands},
    {"COHPCAR", Where::Start, Cohpcar},
    {"KSPACECOHPBAND", Where::Start, KspaceCohp},
    {"COOPCAR", Where::Start, Coopcar},
    {"FATBAND", Where::Anywhere, Fatband, "LOBSTER"},
    {"COPL", Where::Start, LmtoCopl},
    {"ADOS", Where::Start, LmtoAdos},
    {"DOS.DAT", Where::Start, DosDat},
    {"BANDSTRUCT.DAT", Where::Start, BandstructDat},
    {"DOS", Where::Start, LmtoDos},
    {"BNDS", Where::Start, LmtoBnds},
    {".BAND", Where::AfterStart, EhtBands},
    {".COOP", Where::AfterStart, EhtCoop},
    {"EIGN", Where::Start, LmtoEign},
    {"PAWWAVEFUNCTIONPLOTOF", Where::Start, WavefunctionPlot},
    {"LCAOWAVEFUNCTIONAFTERLSO", Where::Start, WavefunctionPlot},
    {"LCAOWAVEFUNCTIONBEFORELSO", Where::Start, WavefunctionPlot},
};

bool Fits(const NameRule& rule, std::string_view name) {
  const std::size_t at = name.find(rule.marker);
  if (at == name.npos || !Contains(name, rule.alsoAnywhere)) return false;
  return rule.where == Where::Anywhere || (rule.where == Where::Start) == (at == 0);
}

}  // namespace

PropertyRule FindPropertyRule(PropertyType type) {
  const PropertyRule* rule = std::ranges::find(kPropertyTable, type, &PropertyRule::type);
  return rule == std::end(kPropertyTable) ? PropertyRule{type} : *rule;
}

bool IsPropertyFileName(const Path& path) {
  constexpr std::string_view kMarkers[] = {
      "COHPCAR", "KspaceCOHPBand", "DensityOfEnergy.lobster", "EIGENVAL", "COPL", "DOS", "BNDS", "EIGN", "BAND",
      "COOP"};
  // "ENDOSULFAN.cif" is a structure, whatever its name holds.
  constexpr std::string_view kStructureEndings[] = {".cif", ".xyz", ".xmol", ".pdb", ".mol", ".sdf", ".cml", ".osp"};
  const std::string name = path.filename().string();
  return std::ranges::count(kStructureEndings, ToLower(path.extension().string())) == 0 &&
         std::ranges::any_of(kMarkers, [&](std::string_view marker) { return Contains(name, marker); });
}

PropertyType PropertyTypeOfFile(const Path& path) {
  if (TextFileReader lines; lines.Open(path) && lines.ReadNextLine()) {
    if (Field(lines.Line(), 4, 4) == "DOSS") return CrystalDos;
    if (Field(lines.Line(), 4, 4) == "BAND") return CrystalBands;
  }
  const std::string name = ToUpper(path.filename().string());
  const NameRule* rule = std::ranges::find_if(kNameRules, [&](const NameRule& row) { return Fits(row, name); });
  return rule == std::end(kNameRules) ? Unknown : rule->type;
}

}  // namespace osprey
