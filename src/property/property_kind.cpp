#include "property/property_kind.h"

#include <algorithm>

#include "base/constants.h"
#include "base/text.h"

namespace osprey {
namespace {

using Type = PropertyType;
using Builder = CurveBuilder;

constexpr PropertyKind Dos(Type type, double evPerUnit = 1) {
  return {type, PlotClass::Dos, Builder::Densities, UnitKind::Energy, evPerUnit, "TOTAL DOS", "states"};
}

constexpr PropertyKind Population(Type type, Builder builder, std::string_view title, std::string_view xLabel,
                                  double evPerUnit = 1) {
  return {type, PlotClass::Cohp, builder, UnitKind::Energy, evPerUnit, title, xLabel};
}

constexpr PropertyKind Bands(Type type, double evPerUnit = 1) {
  return {type, PlotClass::Bands, Builder::Bands, UnitKind::Energy, evPerUnit, "BANDS"};
}

// clang-format off
constexpr PropertyKind kKinds[] = {
    {Type::SimpleXy, PlotClass::SimpleXy, Builder::Columns, UnitKind::None, 1, "SIMPLE", "X-Label", "Y-Label", 800, 550},
    {Type::Unknown, PlotClass::Columns, Builder::Columns, UnitKind::None, 1, "SIMPLE", "X-Label", "Y-Label", 600, 500},
    {Type::WavefunctionPlot, PlotClass::Columns, Builder::Columns, UnitKind::None, 1, "SIMPLE", "X-Label", "Y-Label", 600, 500},
    {Type::UvVis, PlotClass::SimpleXy, Builder::Columns, UnitKind::Wavenumber, 1, "UVVIS", "", "", 600, 550},
    {Type::Phonons, PlotClass::SimpleXy, Builder::Columns, UnitKind::None, 1, "PHONON Spectra", "", "Frequency (THz)", 800, 550},
    {Type::Diffraction, PlotClass::SimpleXy, Builder::Columns, UnitKind::Angle, 1, "X-Ray Diffraktion ", "2 Theta", "rel.Intensity", 800, 550},
    {Type::RadialDistribution, PlotClass::SimpleXy, Builder::RadialDistribution, UnitKind::None, 1, "RDF", "Distance", "Rel.Int.", 800, 550},
    {Type::MeanSquareDisplacement, PlotClass::SimpleXy, Builder::Columns, UnitKind::None, 1, "MSD", "Time", "Rel.Movement", 800, 550},
    {Type::VibrationalSpectrum, PlotClass::LineSpectrum, Builder::LineSpectrum, UnitKind::Wavenumber, 1, "Vibspectra", "", "Rel.Int.", 800, 550},

    Dos(Type::LmtoDos, kEvPerRydberg),
    Dos(Type::LmtoDosWide, kEvPerRydberg),
    Dos(Type::LmtoAdos, kEvPerRydberg),
    Dos(Type::FploDos),
    Dos(Type::Doscar),
    Dos(Type::OutputtDos),
    Dos(Type::DosDat),
    Dos(Type::CrystalDos, kEvPerRydberg),
    Dos(Type::EhtDos),
    Dos(Type::ElkPdos, kEvPerHartree),
    Dos(Type::AbinitDos, kEvPerHartree),

    Population(Type::LmtoCopl, Builder::HamiltonPopulations, "COHP", "-COHP", kEvPerRydberg),
    Population(Type::DensityOfEnergy, Builder::HamiltonPopulations, "TOTAL DOE", "-DOE"),
    Population(Type::Cohpcar, Builder::HamiltonPopulations, "pCOHP", "-pCOHP"),
    Population(Type::EhtCoop, Builder::OverlapPopulations, "COOP", "COOP"),
    Population(Type::Coopcar, Builder::OverlapPopulations, "COOP", "COOP"),

    Bands(Type::LmtoBnds, kEvPerRydberg),
    Bands(Type::BandstructDat),
    Bands(Type::VaspBands),
    Bands(Type::EhtBands),
    Bands(Type::SiestaBands),
    Bands(Type::CrystalBands, kEvPerRydberg),
    Bands(Type::ElkBands, kEvPerHartree),
    Bands(Type::AbinitBands),
    Bands(Type::BandBlocks),
    {Type::Fatband, PlotClass::FatBands, Builder::FatBands, UnitKind::Energy, 1, "FATBAND"},
    {Type::KspaceCohp, PlotClass::Bands, Builder::KspaceCohpBands, UnitKind::Energy, 1, "COHP-resolved BANDS", "k-point"},
};
// clang-format on

constexpr PlotUnit kEnergyUnits[] = {{"Energy in eV", "Energy (eV)", "energy ev", 1},
                                     {"Energy in Ryd", "Energy (Ryd)", "energy ryd", 1 / kEvPerRydberg},
                                     {"Energy in kJ/mol", "Energy (kJ/mol)", "energy kj", kKilojoulePerMolPerEv},
                                     {"Energy in erg", "Energy (erg)", "energy erg", kErgPerEv}};
constexpr PlotUnit kWavenumberUnits[] = {{"cm^-1", "Wavenumber (cm^-1)", "scale cm", 1},
                                         {"THz", "Frequency (THz)", "scale thz", kTerahertzPerWavenumber},
                                         {"meV", "Energy (meV)", "scale mev", kMilliEvPerWavenumber}};
constexpr PlotUnit kAngleUnits[] = {{"Theta", "", "scale theta", 1}};
constexpr PlotUnit kNoUnits[] = {{"Nothing", "", "", 1}};

constexpr SmoothingWidth kEnergyWidths[] = {{"0.1 eV", 0.1}, {"0.2 eV", 0.2}, {"0.3 eV", 0.3}, {"0.4 eV", 0.4},
                                            {"0.5 eV", 0.5}, {"0.6 eV", 0.6}, {"0.7 eV", 0.7}, {"0.8 eV", 0.8}};
constexpr SmoothingWidth kSpectrumWidths[] = {{"10 cm-1", 10}, {"20 cm-1", 20}, {"30 cm-1", 30},
                                              {"40 cm-1", 40}, {"50 cm-1", 50}, {"100 cm-1", 100}};
constexpr SmoothingWidth kFixedWidth[] = {{"--", 0}};

std::vector<std::string> Numbers(int count) {
  std::vector<std::string> numbers;
  for (int i = 1; i <= count; ++i) numbers.push_back(std::to_string(i));
  return numbers;
}

std::string DefaultRowName(Type type, int row, int rowCount) {
  constexpr std::string_view kShells[] = {"s", "p", "d", "f", "x"};
  constexpr std::string_view kOrbitals[] = {"s",   "py",   "pz",        "px",         "dxy",  "dyz",
                                            "dz2", "dxz",  "dx2-y2",    "fy(3x2-y2)", "fxyz", "fyz2",
                                            "fz3", "fxz2", "fz(x2-y2)", "fx(x2-3y2)", "x"};
  const bool vasp = type == Type::Doscar;
  if (rowCount <= (vasp ? 2 : 1)) return std::to_string(row + 1);
  if (!vasp || rowCount == 3) return std::string{kShells[std::min(row, 4)]};
  // The row's number stands apart, or "dz2" of row 7 would read as "dz27".
  return std::string{kOrbitals[std::min(row, 16)]} + (rowCount > 4 ? Sprintf(" (%d)", row + 1) : "");
}

}  // namespace

bool PropertyKind::SingleSelection() const {
  return type == Type::Diffraction || type == Type::RadialDistribution || type == Type::MeanSquareDisplacement;
}

const PropertyKind& KindOf(PropertyType type) {
  const PropertyKind* kind = std::ranges::find(kKinds, type, &PropertyKind::type);
  return kind == std::end(kKinds) ? kKinds[0] : *kind;
}

std::span<const PlotUnit> UnitsOf(UnitKind kind) {
  switch (kind) {
    case UnitKind::Energy: return kEnergyUnits;
    case UnitKind::Wavenumber: return kWavenumberUnits;
    case UnitKind::Angle: return kAngleUnits;
    case UnitKind::None: break;
  }
  return kNoUnits;
}

double EnergyFactor(const PropertyKind& kind, int unitIndex) {
  return kind.HasEnergyAxis() ? kind.evPerUnit * kEnergyUnits[unitIndex].factor : 1;
}

PerAxis<double> AxisFactors(const PropertyKind& kind, int unitIndex) {
  if (!kind.HasEnergyAxis()) {
    const double factor = UnitsOf(kind.unitKind)[unitIndex].factor;
    return {{factor, 1, factor, factor}};  // Y2 shows the integral over x
  }
  const double energy = EnergyFactor(kind, unitIndex);
  return {{kind.builder == Builder::Densities ? 1 / energy : 1, energy,
           kind.builder == Builder::HamiltonPopulations ? energy : 1, energy}};
}

std::span<const SmoothingWidth> SmoothingWidthsOf(PlotClass plotClass) {
  if (plotClass == PlotClass::Dos || plotClass == PlotClass::Cohp) return kEnergyWidths;
  if (plotClass == PlotClass::LineSpectrum) return kSpectrumWidths;
  return kFixedWidth;
}

SelectionLists ListsOf(const PropertyItem& item) {
  const PropertyKind& kind = KindOf(item.type);
  const PropertyRecord& record = item.record;
  if (kind.builder == Builder::KspaceCohpBands) {
    return {record.orbitalNames, record.orbitalNames, Numbers(record.ColumnCount()), Numbers(record.RowCount())};
  }
  SelectionLists lists;
  for (const PropertyData& set : record.dataSets) {
    const std::size_t number = lists.classes.size() + 1;
    lists.classes.push_back(!set.name.empty() ? set.name
                                              : Sprintf(item.type == Type::UvVis ? "UV/VIS %d" : "Row %d", number));
  }
  if (kind.HasEnergyAxis() && kind.plotClass != PlotClass::FatBands) lists.spins = Numbers(record.ColumnCount());
  if (kind.plotClass == PlotClass::Dos) {
    const int count = record.RowCount();
    for (int row = 0; row < count; ++row) {
      const bool named = row < std::ssize(record.orbitalNames);
      lists.rows.push_back(named ? record.orbitalNames[row] : DefaultRowName(item.type, row, count));
    }
  }
  return lists;
}

}  // namespace osprey
