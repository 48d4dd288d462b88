#include "tools/crystal/compare_crystals.h"

#include <algorithm>

#include "base/error.h"
#include "base/text.h"
#include "geometry/bonds.h"
#include "geometry/crystal.h"

namespace osprey {
namespace {

constexpr double kBondScaleOfRebuild = 1.01;

Matrix3 CommonVectors(const CellRecord& first, const CellRecord& second, bool firstCell) {
  return firstCell ? first.Vectors() : (first.Vectors() + second.Vectors()) * 0.5;
}

bool IsComparable(const molData& record) { return record.cell && !record.CurrentStep().baseAtoms.empty(); }

// The two positions with the larger of each coordinate moved down a cell where they lie more than half a cell apart.
void WrapTogether(Vector3& p, Vector3& q) {
  for (int axis = 0; axis < 3; ++axis) {
    if (p[axis] - q[axis] > 0.5) p[axis] -= 1;
    if (q[axis] - p[axis] > 0.5) q[axis] -= 1;
  }
}

CrystalPair Compare(const molData& a, const molData& b, const CellRecord& common, int i, int j) {
  CrystalPair pair{.first = i, .second = j};
  if (!IsComparable(a) || !IsComparable(b)) return pair;
  const std::vector<AtomRecord>& sitesA = a.CurrentStep().baseAtoms;
  const std::vector<AtomRecord>& sitesB = b.CurrentStep().baseAtoms;
  const std::size_t n = std::min(sitesA.size(), sitesB.size());
  pair.firstSites = static_cast<int>(sitesA.size());
  pair.secondSites = static_cast<int>(sitesB.size());
  double own = 0, shared = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (sitesA[k].element != sitesB[k].element) ++pair.otherElements;
    Vector3 p = sitesA[k].GetPosition(0), q = sitesB[k].GetPosition(0);
    WrapTogether(p, q);
    own += a.cell->ToCartesian(p).DistanceTo(b.cell->ToCartesian(q));
    shared += common.ToCartesian(p).DistanceTo(common.ToCartesian(q));
  }
  pair.ownCellMean = own / static_cast<double>(n);
  pair.commonCellMean = shared / static_cast<double>(n);
  return pair;
}

void RebuildWithCell(molData& record, const Matrix3& vectors) {
  // Filling the common cell from no sites would leave it empty.
  if (record.CurrentStep().baseAtoms.empty() && !record.atoms.empty()) {
    throw Error{Sprintf("%s was read as its atoms and has no sites to fill the common cell from.",
                        ToUtf8(record.source.fileName.filename().string()))};
  }
  CellRecord cell = *record.cell;
  cell.SetVectors(vectors);
  ApplyCellToStructure(record, cell);
  BuildBonds(record, {.scale = kBondScaleOfRebuild});
}

}  // namespace

std::vector<CrystalPair> CompareCrystals(std::span<const molData* const> crystals, bool firstCell) {
  std::vector<CrystalPair> pairs;
  const std::optional<CellRecord>& firstOfAll = crystals.empty() ? std::nullopt : crystals.front()->cell;
  for (int i = 0; i < std::ssize(crystals); ++i) {
    for (int j = i + 1; j < std::ssize(crystals); ++j) {
      const molData& a = *crystals[i];
      const molData& b = *crystals[j];
      if (!a.cell || !b.cell || (firstCell && !firstOfAll)) {
        pairs.push_back({.first = i, .second = j});
        continue;
      }
      const CellRecord common{firstCell ? firstOfAll->Vectors() : CommonVectors(*a.cell, *b.cell, false)};
      pairs.push_back(Compare(a, b, common, i, j));
    }
  }
  return pairs;
}

std::string PairLine(const CrystalPair& pair, bool commonCell) {
  const std::optional<double>& mean = commonCell ? pair.commonCellMean : pair.ownCellMean;
  if (!mean) return Sprintf("%d - %d : no cell or no sites", pair.first + 1, pair.second + 1);
  std::string line = Sprintf("%d - %d : %.4f", pair.first + 1, pair.second + 1, *mean);
  std::vector<std::string> differences;
  if (pair.firstSites != pair.secondSites) {
    differences.push_back(Sprintf("%d and %d sites: the first %d", pair.firstSites, pair.secondSites,
                                  std::min(pair.firstSites, pair.secondSites)));
  }
  if (pair.otherElements > 0) differences.push_back(Sprintf("%d of other elements", pair.otherElements));
  return differences.empty() ? line : line + " (" + Join(differences, "; ") + ")";
}

std::vector<CrystalPair> SortedByMean(std::vector<CrystalPair> pairs, bool commonCell) {
  const auto key = [commonCell](const CrystalPair& pair) {
    const std::optional<double>& mean = commonCell ? pair.commonCellMean : pair.ownCellMean;
    return std::pair{!mean.has_value(), mean.value_or(0)};
  };
  std::ranges::stable_sort(pairs, {}, key);
  return pairs;
}

void Assimilate(OspreyMolecule& document, const molData& other, bool firstCell) {
  molData& first = document.records.at(0);
  if (!first.cell || !other.cell) throw Error{"Both structures need a cell to share one."};
  const Matrix3 vectors = CommonVectors(*first.cell, *other.cell, firstCell);
  molData copy = other;
  RebuildWithCell(copy, vectors);
  molData rebuilt = first;
  RebuildWithCell(rebuilt, vectors);
  first = std::move(rebuilt);
  document.AddRecord(std::move(copy));
}

}  // namespace osprey
