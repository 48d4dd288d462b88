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

// StartOfWord: at the start, or after a prefix that ends in "_", as abipy names a run's files ("GaAs_COHPCAR.lobster").
enum class Where { Anywhere, Start, AfterStart, StartOfWord };

struct NameRule {
  std::string_view marker;
  Where where;
  PropertyType type;
  std::string_view kind;  // what the name makes of the file, for a refusal
  std::string_view alsoAnywhere{};
};

// The first that fits the upper-cased name decides.
constexpr NameRule kNameRules[] = {
    {"+DOS", Where::Anywhere, FploDos, "an FPLO DOS file"},
    {".OUTPUTT", Where::AfterStart, OutputtDos, "a WIEN2k DOS file"},
    {".DOS", Where::AfterStart, EhtDos, "an extended-Hueckel DOS file"},
    {"DOSCAR", Where::StartOfWord, Doscar, "a VASP DOSCAR"},
    {"_DOS", Where::AfterStart, AbinitDos, "an ABINIT DOS file"},
    {"PDOS", Where::Start, ElkPdos, "an Elk DOS file"},
    {"_EIG", Where::AfterStart, AbinitBands, "an ABINIT band file"},
    {"BAND.OUT", Where::Start, ElkBands, "an Elk band file"},
    {"DENSITYOFENERGY.LOBSTER", Where::Start, DensityOfEnergy, "a LOBSTER DOE file"},
    {"EIGENVAL", Where::Start, VaspBands, "a VASP EIGENVAL file"},
    {"COHPCAR", Where::StartOfWord, Cohpcar, "a LOBSTER COHPCAR"},
    {"KSPACECOHPBAND", Where::Start, KspaceCohp, "a LOBSTER k-space COHP file"},
    {"COOPCAR", Where::StartOfWord, Coopcar, "a LOBSTER COOPCAR"},
    {"FATBAND", Where::Anywhere, Fatband, "a LOBSTER fat-band file", "LOBSTER"},
    {"COPL", Where::Start, LmtoCopl, "an LMTO COHP file"},
    {"ADOS", Where::Start, LmtoAdos, "an LMTO DOS file"},
    {"DOS.DAT", Where::Start, DosDat, "a DFTB+ DOS file"},
    {"BANDSTRUCT.DAT", Where::Start, BandstructDat, "a DFTB+ band file"},
    {"DOS", Where::Start, LmtoDos, "an LMTO DOS file"},
    {"BNDS", Where::Start, LmtoBnds, "an LMTO band file"},
    {".BAND", Where::AfterStart, EhtBands, "an extended-Hueckel band file"},
    {".COOP", Where::AfterStart, EhtCoop, "an extended-Hueckel COOP file"},
    {"EIGN", Where::Start, LmtoEign, "an LMTO fat-band file"},
    {"PAWWAVEFUNCTIONPLOTOF", Where::Start, WavefunctionPlot, "a LOBSTER wave-function plot"},
    {"LCAOWAVEFUNCTIONAFTERLSO", Where::Start, WavefunctionPlot, "a LOBSTER wave-function plot"},
    {"LCAOWAVEFUNCTIONBEFORELSO", Where::Start, WavefunctionPlot, "a LOBSTER wave-function plot"},
};

bool Fits(const NameRule& rule, std::string_view name) {
  const std::size_t at = name.find(rule.marker);
  if (at == name.npos || !Contains(name, rule.alsoAnywhere)) return false;
  if (rule.where == Where::StartOfWord) return at == 0 || name[at - 1] == '_';
  return rule.where == Where::Anywhere || (rule.where == Where::Start) == (at == 0);
}

const NameRule* NameRuleOf(const Path& path) {
  const std::string name = ToUpper(path.filename().string());
  const NameRule* rule = std::ranges::find_if(kNameRules, [&](const NameRule& row) { return Fits(row, name); });
  return rule == std::end(kNameRules) ? nullptr : rule;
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
  // LOBSTER's list of integrated COOPs of atom pairs is a table, no curves.
  if (Contains(ToUpper(name), "ICOOPLIST")) return false;
  return std::ranges::count(kStructureEndings, ToLower(path.extension().string())) == 0 &&
         std::ranges::any_of(kMarkers, [&](std::string_view marker) { return Contains(name, marker); });
}

PropertyType PropertyTypeOfFile(const Path& path) {
  if (TextFileReader lines; lines.Open(path) && lines.ReadNextLine()) {
    if (Field(lines.Line(), 4, 4) == "DOSS") return CrystalDos;
    if (Field(lines.Line(), 4, 4) == "BAND") return CrystalBands;
  }
  const NameRule* rule = NameRuleOf(path);
  return rule ? rule->type : Unknown;
}

std::string WhatTheNameMade(const Path& path, PropertyType type) {
  const NameRule* rule = NameRuleOf(path);
  if (!rule || rule->type != type) return {};
  return Sprintf("Its name, which holds \"%s\", made it %s.", ToUtf8(rule->marker), rule->kind);
}

}  // namespace osprey
