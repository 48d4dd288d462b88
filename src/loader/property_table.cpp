#include "loader/property_table.h"

#include "base/text.h"
#include "loader/load_property.h"
#include "readers/properties/property_readers.h"

namespace osprey {
namespace {

using enum PropertyType;

// clang-format off
constexpr PropertyRule kPropertyTable[] = {
    {LmtoDos, ReadDosFile, "LMTO DOS Property\n", "INIT"},
    {LmtoDosWide, ReadDosFile, "LMTO DOS64 Property\n", "INIT"},
    {LmtoAdos, ReadAdosFile, "LMTO ADOS Property\n", "INIT"},
    {LmtoCopl, ReadCoplFile, "LMTO COHP Property\n", "INIT"},
    {LmtoBnds, ReadBndsFile, "LMTO BAND Property\n", "INIT"},
    {LmtoEign, nullptr, "LMTO Fat-BAND Property\n", "INIT"},
    {FploDos, ReadFploDos, "FPLO DOS Property\n", "=.in"},
    {Doscar, ReadDoscar, "VASP DOS Property\n", "POSCAR"},
    {DensityOfEnergy, ReadDoeFile, "Lobster DOE Property\n", "POSCAR"},
    {Fatband, ReadLobsterFatband, "Lobster FATBAND Property\n", "POSCAR"},
    {OutputtDos, ReadOutputtDos, "Wien2K DOS Property\n"},
    {BandstructDat, ReadBandstructDat, "DFTB+ Band Property\n"},
    {DosDat, ReadDosDat, "DFTB+ DOS Property\n"},
    {Phonons, nullptr, "Phonon Property\n"},
    {VaspBands, ReadVaspEigenvalProcar, "VASP BAND Property\n", "POSCAR"},
    {EhtBands, ReadEhtBandFile, "EHT BAND Property\n"},
    {Diffraction, nullptr, "X-Ray Diffraction Property\n"},
    {SiestaBands, ReadBandColumnsFile, "Siesta BAND Property\n"},
    {CrystalDos, ReadCrystalDoss, "Crystal06 DOS Property\n"},
    {CrystalBands, ReadCrystalBand, "Crystal06 Band Property\n"},
    {EhtDos, ReadEhtDosFile, "EHT DOS Property\n"},
    {EhtCoop, ReadEhtCoopFile, "EHT COOP Property\n"},
    {ElkPdos, ReadPdosFile, "EXCITING DOS Property\n"},
    {ElkBands, ReadBandOutFile, "EXCITING BAND Property\n"},
    {AbinitDos, ReadAbinitDos},
    {AbinitBands, ReadAbinitEig},
    {RadialDistribution, nullptr, "RDF Property\n"},
    {Cohpcar, ReadCohpcar, "Lobster COHP Property\n", "POSCAR"},
    {KspaceCohp, ReadLobsterKspaceCohpBand},
    {Coopcar, ReadCoopcar, "Lobster COOP Property\n", "POSCAR"},
    {BandBlocks, ReadBandBlocksFile},
    {WavefunctionPlot, ReadLobsterWavefunctionPlot},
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
