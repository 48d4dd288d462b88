#include "tools/trajectory/frames.h"

#include <algorithm>
#include <cmath>

#include "base/error.h"
#include "base/text.h"
#include "geometry/lattice.h"
#include "preferences/elements.h"

namespace osprey {
namespace {

int StepCount(const molData& record) { return std::max(1, record.NumberOfSteps()); }

}  // namespace

std::vector<int> FramesOfWindow(const molData& record, const StepWindow& steps) {
  if (steps.start > steps.stop) throw Error{"Start Step is higher than Stop Step!\n"};
  if (steps.stride < 1) throw Error{"Diff. Step must be at least 1!\n"};
  if (steps.start < 1 || steps.stop > StepCount(record))
    throw Error{Sprintf("Start Step must be at least 1 and Stop Step at most %d!\n", StepCount(record))};
  std::vector<int> frames;
  for (int step = steps.start; step <= steps.stop; ++step) frames.push_back(step - 1);
  return frames;
}

std::vector<int> SampledFrames(const molData& record, const StepWindow& steps) {
  std::vector<int> frames;
  for (const int frame : FramesOfWindow(record, steps)) {
    if ((frame + 1 - steps.start) % steps.stride == 0) frames.push_back(frame);
  }
  return frames;
}

std::vector<int> OwnAtoms(const molData& record, std::optional<int> element) {
  std::vector<int> atoms;
  for (int i = 0; i < record.atoms.size(); ++i) {
    const AtomRecord& atom = record.atoms[i];
    if (!atom.isLatticeImage && (!element || atom.element == *element)) atoms.push_back(i);
  }
  return atoms;
}

std::vector<int> OwnElements(const molData& record) {
  std::vector<int> elements;
  for (const int i : OwnAtoms(record)) {
    if (std::ranges::find(elements, record.atoms[i].element) == elements.end())
      elements.push_back(record.atoms[i].element);
  }
  return elements;
}

void RequireAtoms(const std::vector<int>& atoms, int element) {
  if (atoms.empty()) throw Error{Sprintf("No atoms of %s in this structure!\n", std::string{ElementSymbol(element)})};
}

ImageRule::ImageRule(const std::optional<CellRecord>& cell) : cell_{cell} {
  if (!cell_) return;
  // The shortest lattice vector is at least the smallest spacing of lattice planes, 1 / |reciprocal row|.
  const Matrix3& inverse = cell_->Inverse();
  double longestReciprocal = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const Vector3 reciprocal{inverse[0][axis], inverse[1][axis], inverse[2][axis]};
    longestReciprocal = std::max(longestReciprocal, reciprocal.Length());
  }
  const double half = 0.5 / longestReciprocal;
  safeLength2_ = half * half * (1 - 1e-9);
}

Vector3 ImageRule::operator()(const Vector3& offset) const {
  if (!cell_) return offset;
  const Vector3 folded = offset - cell_->ToCartesian(Round(cell_->ToFractional(offset)));
  if (folded.SquaredLength() < safeLength2_) return folded;
  return NearestImage(*cell_, offset);
}

bool ImageRule::IsNearest(const Vector3& offset) const {
  if (!cell_ || offset.SquaredLength() < safeLength2_) return true;
  return offset.SquaredLength() <= (*this)(offset).SquaredLength() + 1e-9;
}

std::string WriteXyColumns(const PropertySeries& series) {
  std::string text;
  for (std::size_t i = 0; i < series.x.size(); ++i) text += Sprintf("%f %f\n", series.x[i], series.y[i]);
  return text;
}

}  // namespace osprey
