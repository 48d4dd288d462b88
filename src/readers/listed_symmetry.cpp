#include "readers/listed_symmetry.h"

#include "base/error.h"
#include "base/neighbour_grid.h"
#include "base/text.h"
#include "geometry/crystal.h"
#include "geometry/lattice.h"

namespace osprey {
namespace {

constexpr double kSamePlace = 0.05;  // angstrom
constexpr std::size_t kMostImages = 2'000'000;

std::optional<SpaceGroupSetting> SettingOf(std::span<const Matrix4> operations, std::string_view symbol) {
  std::set<SymOp> distinct;
  for (const Matrix4& operation : operations) {
    const std::optional<SymOp> exact = SymOp::From(operation.Linear(), operation.TransformPoint({}));
    if (!exact) return std::nullopt;
    distinct.insert(*exact);
  }
  const std::optional<SpaceGroupSetting> named = ParseSpaceGroupText(symbol);
  if (distinct.size() < operations.size() && named && AllOperations(*named).size() > distinct.size()) {
    ShowMessage(
        Sprintf("The file repeats symmetry operations and lists fewer than %s has. Atoms may be missing.", symbol));
  }
  return FindSettingOfOperations(std::vector<SymOp>{distinct.begin(), distinct.end()});
}

std::vector<AtomRecord> Expanded(const std::vector<AtomRecord>& sites, const CellRecord& cell,
                                 std::span<const Matrix4> operations) {
  if (sites.size() * operations.size() > kMostImages) throw Error{"The file lists too many symmetry operations."};
  std::vector<AtomRecord> images;
  for (const AtomRecord& site : sites) {
    NeighbourGrid taken{kSamePlace, cell.Vectors()};
    for (const Matrix4& operation : operations) {
      const Vector3 fractional = WrapIntoCell(operation.TransformPoint(site.GetPosition(0)));
      if (taken.FindNearest(cell.ToCartesian(fractional))) continue;
      taken.Add(cell.ToCartesian(fractional));

      AtomRecord& image = images.emplace_back(site);
      image.SetPosition(0, fractional);
      image.fileIndex = -1;
      image.SetNumber(static_cast<int>(images.size()));
      const Matrix3 rotation = cell.Vectors().Transposed() * operation.Linear() * cell.Inverse().Transposed();
      if (!image.HasExtras()) continue;
      for (TensorRecord& tensor : image.MutableExtras().tensors) tensor = rotation * tensor * rotation.Transposed();
    }
  }
  return images;
}

bool IsRightAngle(double degrees) { return std::abs(degrees - 90) < 1e-3; }

}  // namespace

void ApplyListedOperations(molData& record, std::span<const Matrix4> operations) {
  CellRecord& cell = record.cell.value();
  const std::optional<SpaceGroupSetting> setting = SettingOf(operations, cell.symbolText);
  if (setting) ApplySpaceGroupSetting(cell, *setting);
  if (setting == cell.setting) return;

  cell.setting = {};
  cell.symbolText = "P1";
  record.CurrentStep().baseAtoms = Expanded(record.CurrentStep().baseAtoms, cell, operations);
  record.source.infoText += "The symmetry operations are those of no tabulated setting: expanded to P1\n";
}

bool ApplySpaceGroupText(molData& record, std::string_view text) {
  std::optional<SpaceGroupSetting> setting = ParseSpaceGroupText(text);
  if (!setting) return false;
  const CellConstants& constants = record.cell.value().Constants();
  if (UniqueAxis(*setting) == 1 && IsRightAngle(constants.beta) && !IsRightAngle(constants.gamma))
    setting->axisChoice = AxisChoice::Second;
  ApplySpaceGroupSetting(*record.cell, *setting);
  return true;
}

void SetCellOfListedAtoms(ReaderContext& context, const CellConstants& constants, std::string_view symbol) {
  if (std::max({constants.a, constants.b, constants.c}) <= 1 || std::min({constants.a, constants.b, constants.c}) == 0)
    return;
  molData& record = context.record;
  context.SetCell(CellRecord{constants});
  record.source.dataKind = record.HasSteps() ? Kind::Dynamics : Kind::Crystal;
  if (!symbol.empty()) context.AddInfo(Sprintf("Spacegroup: %s (not applied)", symbol));
  if (record.HasSteps()) return;
  std::vector<AtomRecord>& sites = record.CurrentStep().baseAtoms;
  sites.reserve(record.atoms.size());
  for (const AtomRecord& atom : record.atoms) {
    sites.emplace_back(atom).SetPosition(0, record.cell->ToFractional(atom.GetPosition(0)));
    sites.back().id = AtomId::None;
  }
}

}  // namespace osprey
