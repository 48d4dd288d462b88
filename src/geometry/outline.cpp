#include "geometry/outline.h"

#include <algorithm>
#include <cmath>

#include "geometry/measure.h"

namespace osprey::inline GeometryTools {
namespace {

constexpr double kOutlineMargin = 1;  // angstrom
constexpr double kMostBoxes = 40000;  // beyond it, only the outer one is drawn

void AddBox(std::vector<Segment>& edges, const CellRecord& cell, const CellRange& box) {
  // A corner is three bits: 1, 2 and 4 stand for the upper end along a, b and c.
  const auto corner = [&](int bits) {
    return cell.shift + cell.ToCartesian({(bits & 1 ? box.max : box.min).x, (bits & 2 ? box.max : box.min).y,
                                          (bits & 4 ? box.max : box.min).z});
  };
  constexpr int kEdges[][2] = {{0, 1}, {0, 2}, {0, 4}, {1, 3}, {1, 5}, {2, 3},
                               {2, 6}, {4, 5}, {4, 6}, {3, 7}, {5, 7}, {6, 7}};
  for (const auto& [from, to] : kEdges) edges.push_back({corner(from), corner(to)});
  const CellConstants& k = cell.Constants();
  if (k.alpha == 90 && k.beta == 90 && k.gamma == 120) {
    edges.push_back({corner(0), corner(3)});
    edges.push_back({corner(4), corner(7)});
  }
}

void AddBoxPerCell(std::vector<Segment>& edges, const CellRecord& cell) {
  Vector3 low, high;
  for (int axis = 0; axis < 3; ++axis) {
    low[axis] = std::trunc((cell.range.min[axis] - 0.0005) * 100) / 100;
    high[axis] = std::trunc((cell.range.max[axis] + 0.0005) * 100) / 100;
  }
  const Vector3 cells = high - low + Vector3{1, 1, 1};
  if (std::abs(cells.x * cells.y * cells.z) > kMostBoxes) return AddBox(edges, cell, cell.range);
  const auto first = [&](int axis) { return static_cast<int>(std::floor(low[axis])); };
  for (int i = first(0); i < high.x; ++i) {
    for (int j = first(1); j < high.y; ++j) {
      for (int k = first(2); k < high.z; ++k) {
        const Vector3 from{std::max<double>(low.x, i), std::max<double>(low.y, j), std::max<double>(low.z, k)};
        AddBox(edges, cell, {from, {i + 1.0, j + 1.0, k + 1.0}});
      }
    }
  }
}

}  // namespace

std::vector<Segment> BuildCellOutline(const CellRecord& cell, CellBoxMode mode) {
  constexpr Vector3 kSlack{1e-7, 1e-7, 1e-7};
  std::vector<Segment> edges;
  switch (mode) {
    case CellBoxMode::UnitCell: AddBox(edges, cell, {}); break;
    case CellBoxMode::EachCell: AddBoxPerCell(edges, cell); break;
    case CellBoxMode::WholeCells:
      AddBox(edges, cell, {-Floor(kSlack - cell.range.min), Floor(cell.range.max + kSlack)});
      break;
    case CellBoxMode::ExactRange: AddBox(edges, cell, cell.range); break;
  }
  return edges;
}

std::vector<Segment> BuildCellEdgeLines(const molData& record) {
  if (!record.cell || !record.display.showCell) return {};
  return BuildCellOutline(*record.cell, record.display.cellBoxMode);
}

void ComputeStructureExtent(molData& record) {
  std::optional<Extent> extent;
  const auto include = [&](const Vector3& point, double margin) {
    const Vector3 centre = point + record.view.positionShift, reach{margin, margin, margin};
    const Extent box{centre - reach, centre + reach};
    extent = extent ? Union(*extent, box) : box;
  };
  for (const AtomRecord& atom : record.atoms) {
    if (atom.IsShown(record.Frame())) {
      include(PositionInFrame(record, atom, record.Frame()), record.elements[atom.element].radius);
    }
  }
  if (record.cell && (record.display.showCell || !extent)) {
    for (const Segment& edge : BuildCellOutline(*record.cell, record.display.cellBoxMode)) {
      include(edge.from, kOutlineMargin);
      include(edge.to, kOutlineMargin);
    }
  }
  record.view.extent = extent.value_or(Extent{});
}

Extent Union(const Extent& a, const Extent& b) {
  Extent both;
  for (int axis = 0; axis < 3; ++axis) {
    both.min[axis] = std::min(a.min[axis], b.min[axis]);
    both.max[axis] = std::max(a.max[axis], b.max[axis]);
  }
  return both;
}

}  // namespace osprey::inline GeometryTools
