// What every trajectory analysis shares: the steps it visits, the atoms it counts and the nearest periodic image.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/mol_data.h"

namespace osprey {

// The most bins a distribution takes: a count typed with a few zeros too many would take gigabytes before a single
// value is counted.
constexpr int kMostDistributionBins = 10'000'000;

// Steps as the user counts them, from 1.
struct StepWindow {
  int start = 1;
  int stop = 1;
  int stride = 1;  // "Diff. Step"
};

// The frames (step - 1) from start to stop whose distance from start is a multiple of the stride. Throws Error with
// the dialogs' messages for a window that is reversed, empty or outside the record.
std::vector<int> SampledFrames(const molData& record, const StepWindow& steps);
// Checks the window as above and returns every frame from start to stop.
std::vector<int> FramesOfWindow(const molData& record, const StepWindow& steps);

// The indices of the cell's own atoms (never the lattice images that a display range adds) of one element, or of
// every element when it is empty.
std::vector<int> OwnAtoms(const molData& record, std::optional<int> element = std::nullopt);
// The elements of the cell's own atoms, in the order of their first appearance.
std::vector<int> OwnElements(const molData& record);

// Throws "No atoms of <symbol> in this structure!\n" when the list is empty.
void RequireAtoms(const std::vector<int>& atoms, int element);

// The shortest whole-cell translate of a difference vector in one cell, or the vector itself without a cell.
class ImageRule {
 public:
  explicit ImageRule(const std::optional<CellRecord>& cell);
  Vector3 operator()(const Vector3& offset) const;
  // Whether no translate of the offset is shorter.
  bool IsNearest(const Vector3& offset) const;
  const std::optional<CellRecord>& cell() const { return cell_; }

 private:
  std::optional<CellRecord> cell_;
  double safeLength2_ = 0;  // a folded offset shorter than this is certainly the nearest image
};

// The two-column text of a curve: "%f %f\n" a point, no header.
std::string WriteXyColumns(const PropertySeries& series);

}  // namespace osprey
