// One value for each frame of a trajectory, stored densely and allocated on first use.
#pragma once

#include <vector>

namespace osprey {

template <class T>
class Series {
 public:
  int size() const { return static_cast<int>(values_.size()); }
  bool empty() const { return values_.empty(); }
  bool Covers(int frame) const { return frame >= 0 && frame < size(); }

  // Zero for a frame that was never set.
  T operator[](int frame) const { return Covers(frame) ? values_[frame] : T{}; }

  void Set(int frame, T value) {
    if (frame == size()) return values_.push_back(value);
    if (frame > size()) values_.resize(frame + 1);
    values_.at(frame) = value;
  }

  void Reserve(int frames) { values_.reserve(frames); }
  void Clear() { values_ = std::vector<T>{}; }
  void Truncate(int frames) {
    if (frames < size()) values_.resize(frames);
  }

  // A series whose frame `to` is this one's frame `from`.
  Series Moved(int from, int to) const {
    Series moved;
    if (Covers(from)) moved.Set(to, values_[from]);
    return moved;
  }

  auto begin() { return values_.begin(); }
  auto end() { return values_.end(); }
  auto begin() const { return values_.begin(); }
  auto end() const { return values_.end(); }
  bool operator==(const Series&) const = default;

 private:
  std::vector<T> values_;
};

}  // namespace osprey
