#include "model/atom.h"

#include <algorithm>

#include "base/error.h"

namespace osprey {
namespace {

// Far beyond any structure, and small enough for squares and cell indices to stay finite.
constexpr double kLargestCoordinate = 1e9;

}  // namespace

AtomFlag FlagOfValue(AtomValue kind) {
  constexpr std::array flags{AtomFlag::Charge1, AtomFlag::Charge2, AtomFlag::Magmom1, AtomFlag::Magmom2};
  return flags[static_cast<int>(kind) - 1];
}

void AtomRecord::SetPosition(int frame, const Vector3& position) {
  if (!(position.SquaredLength() < kLargestCoordinate * kLargestCoordinate)) {
    throw Error{"An atom's position is not a usable number."};
  }
  if (!HasPosition(frame)) AddFrameFlags({AtomFlag::Shown, AtomFlag::Label}, frame);
  while (positions_.size() < frame) positions_.Set(positions_.size(), {kGap, 0, 0});
  positions_.Set(frame, position);
}

void AtomRecord::ClearPositions() { positions_.Clear(); }

void AtomRecord::ReserveFrames(int frames) {
  positions_.Reserve(frames);
  flags_.Reserve(frames);
}

void AtomRecord::TruncateFrames(int frames) {
  positions_.Truncate(frames);
  flags_.Truncate(frames);
  forces.Truncate(frames);
  moments.Truncate(frames);
  if (!values_.Exists()) return;
  for (Series<double>& values : values_.Make()) values.Truncate(frames);
  values_.Tidy();
}

void AtomRecord::SwitchFrameFlags(AtomFlags flags, int frame, bool on) {
  AtomFlags word = flags_[frame];
  word.Set(flags, on);
  flags_.Set(frame, word);
}

void AtomRecord::SetValue(AtomValue valueKind, int frame, double value) {
  values_.Make()[static_cast<int>(valueKind) - 1].Set(frame, value);
  AddFrameFlags(FlagOfValue(valueKind), frame);
}

void AtomRecord::ClearValues(AtomValue valueKind) {
  if (values_.Exists()) {
    values_.Make()[static_cast<int>(valueKind) - 1].Clear();
    values_.Tidy();
  }
  for (int frame = 0; frame < flags_.size(); ++frame) {
    if (flags_[frame].Has(FlagOfValue(valueKind))) SwitchFrameFlags(FlagOfValue(valueKind), frame, false);
  }
}

void AtomRecord::SetMomentArrow(int frame, const Vector3& moment) {
  moments.Set(frame, moment);
  AddFrameFlags(AtomFlag::MomentArrow, frame);
}

std::optional<Vector3> AtomRecord::GetForceArrow(int frame) const {
  if (forces.empty() || frame < 0) return std::nullopt;
  return forces[std::min(frame, forces.size() - 1)];
}

void AtomRecord::SetNumber(int newNumber) {
  number = newNumber;
  if (fileIndex < 0 && number > 0) fileIndex = number - 1;
}

double AtomRecord::GetMass(const ElementTable& elements) const {
  return Extras().mass.value_or(elements[element].mass);
}

AtomRecord AtomRecord::CopyFrame(int from, int to) const {
  AtomRecord copy;
  static_cast<AtomTraits&>(copy) = *this;
  if (HasPosition(from)) copy.SetPosition(to, positions_[from]);
  copy.flags_ = flags_.Moved(from, to);
  copy.forces = forces.Moved(from, to);
  copy.moments = moments.Moved(from, to);
  if (values_.Exists()) {
    for (std::size_t i = 0; i < kAtomValues.size(); ++i) copy.values_.Make()[i] = values_.Get()[i].Moved(from, to);
    copy.values_.Tidy();
  }
  return copy;
}

}  // namespace osprey
