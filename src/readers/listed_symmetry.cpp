#include "readers/listed_symmetry.h"

#include <array>
#include <map>

#include "base/error.h"
#include "base/neighbour_grid.h"
#include "base/text.h"
#include "geometry/crystal.h"
#include "geometry/lattice.h"

namespace osprey {
namespace {

constexpr double kSamePlace = 0.05;  // angstrom
constexpr std::size_t kMostImages = 2'000'000;

std::optional<SpaceGroupSetting> SettingOf(std::span<const Matrix4> operations, std::string_view symbol,
                                           ReaderContext& context) {
  std::set<SymOp> distinct;
  for (const Matrix4& operation : operations) {
    const std::optional<SymOp> exact = SymOp::From(operation.Linear(), operation.TransformPoint({}));
    if (!exact) return std::nullopt;
    distinct.insert(*exact);
  }
  const std::optional<SpaceGroupSetting> named = ParseSpaceGroupText(symbol);
  if (distinct.size() < operations.size() && named && AllOperations(*named).size() > distinct.size()) {
    context.Note(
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

// The cell's constants are rounded in files, and lengths that symmetry makes equal may differ in the last digit.
constexpr double kIsometryTolerance = 2e-3;
constexpr double kTranslationTolerance = 2e-3;

bool IsIsometry(const CellRecord& cell, const Matrix3& linear) {
  const Matrix3 rotation = cell.Vectors().Transposed() * linear * cell.Inverse().Transposed();
  const Matrix3 product = rotation * rotation.Transposed();
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (std::abs(product[i][j] - (i == j ? 1 : 0)) > kIsometryTolerance) return false;
    }
  }
  return true;
}

// A lattice isometry is integral in the cell's basis, so its entries make an exact key.
std::array<long, 9> KeyOf(const Matrix3& linear) {
  std::array<long, 9> key{};
  for (int i = 0; i < 9; ++i) key[i] = std::lround(linear[i / 3][i % 3]);
  return key;
}

bool DiffersByLattice(const Vector3& a, const Vector3& b) {
  for (int axis = 0; axis < 3; ++axis) {
    const double difference = a[axis] - b[axis];
    if (std::abs(difference - std::round(difference)) > kTranslationTolerance) return false;
  }
  return true;
}

}  // namespace

std::optional<OperationFault> FindGroupFault(const CellRecord& cell, std::span<const Matrix4> operations) {
  // Every product is looked for; a space group in any cell of a sensible size has far fewer operations.
  constexpr std::size_t kMostOperations = 2000;
  if (operations.size() > kMostOperations) throw Error{"The file lists too many symmetry operations."};
  std::map<std::array<long, 9>, std::vector<Vector3>> translationsOf;
  for (std::size_t i = 0; i < operations.size(); ++i) {
    if (!IsIsometry(cell, operations[i].Linear())) return OperationFault{i, "changes the cell's lengths or angles"};
    translationsOf[KeyOf(operations[i].Linear())].push_back(operations[i].TransformPoint({}));
  }
  // The operation named is the one in the most products that are missing, which is the damaged one.
  std::vector<int> missingProducts(operations.size());
  for (std::size_t i = 0; i < operations.size(); ++i) {
    for (std::size_t j = 0; j < operations.size(); ++j) {
      const Matrix4 product = operations[i] * operations[j];
      const auto found = translationsOf.find(KeyOf(product.Linear()));
      const Vector3 translation = product.TransformPoint({});
      const auto isSame = [&](const Vector3& listed) { return DiffersByLattice(listed, translation); };
      if (found != translationsOf.end() && std::ranges::any_of(found->second, isSame)) continue;
      ++missingProducts[i];
      ++missingProducts[j];
    }
  }
  const auto worst = std::ranges::max_element(missingProducts);
  if (worst == missingProducts.end() || *worst == 0) return std::nullopt;
  return OperationFault{static_cast<std::size_t>(worst - missingProducts.begin()),
                        "makes with the others a set that is no group"};
}

void ApplyListedOperations(ReaderContext& context, std::span<const Matrix4> operations) {
  molData& record = context.record;
  CellRecord& cell = record.cell.value();
  if (const std::optional<OperationFault> fault = FindGroupFault(cell, operations))
    throw Error{Sprintf("Symmetry operation %d of %d %s.", fault->index + 1, operations.size(), fault->problem)};
  const std::optional<SpaceGroupSetting> setting = SettingOf(operations, cell.symbolText, context);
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
