// One value for each frame of a trajectory, stored densely and allocated on first use. An empty series is one
// pointer: an atom has several, and most of them stay empty.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace osprey {

template <class T>
class Series {
  static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= 8);

 public:
  Series() = default;
  Series(const Series& other) {
    if (other.empty()) return;
    Allocate(other.size());
    std::copy_n(other.begin(), other.size(), begin());
    Head().size = other.size();
  }
  Series(Series&& other) noexcept : block_{std::move(other.block_)} {}
  Series& operator=(const Series& other) {
    if (this != &other) *this = Series{other};
    return *this;
  }
  Series& operator=(Series&& other) noexcept {
    block_ = std::move(other.block_);
    return *this;
  }
  ~Series() = default;

  int size() const { return block_ ? Head().size : 0; }
  bool empty() const { return size() == 0; }
  bool Covers(int frame) const { return frame >= 0 && frame < size(); }

  // Zero for a frame that was never set.
  T operator[](int frame) const { return Covers(frame) ? begin()[frame] : T{}; }

  // The frames between the last one set and `frame` become zero.
  void Set(int frame, T value) {
    if (frame == size() && frame < Capacity()) {  // the usual way a reader fills a series
      Values()[frame] = value;
      ++Head().size;
      return;
    }
    if (frame < 0) throw std::out_of_range{"a frame before the first"};
    if (frame >= size()) Resize(frame + 1);
    begin()[frame] = value;
  }

  void Reserve(int frames) {
    if (frames > Capacity()) Allocate(frames);
  }
  void Clear() { block_.reset(); }
  // Keeps the room, for a series that is about to be filled again.
  void Truncate(int frames) {
    if (block_ && frames < size()) Head().size = std::max(frames, 0);
  }

  // A series whose frame `to` is this one's frame `from`.
  Series Moved(int from, int to) const {
    Series moved;
    if (Covers(from)) moved.Set(to, begin()[from]);
    return moved;
  }

  T* begin() { return block_ ? Values() : nullptr; }
  T* end() { return begin() + size(); }
  const T* begin() const { return block_ ? Values() : nullptr; }
  const T* end() const { return begin() + size(); }
  bool operator==(const Series& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }

 private:
  // The block is this header and then `capacity` values.
  struct alignas(8) Header {
    int size = 0;
    int capacity = 0;
  };

  Header& Head() const { return *reinterpret_cast<Header*>(block_.get()); }
  T* Values() const { return reinterpret_cast<T*>(block_.get() + sizeof(Header)); }
  int Capacity() const { return block_ ? Head().capacity : 0; }

  void Allocate(int capacity) {
    auto block = std::make_unique_for_overwrite<std::byte[]>(sizeof(Header) + sizeof(T) * capacity);
    const int kept = size();
    if (kept > 0) std::memcpy(block.get() + sizeof(Header), Values(), sizeof(T) * kept);
    block_ = std::move(block);
    Head() = {kept, capacity};
  }

  void Resize(int frames) {
    if (frames > Capacity()) Allocate(std::max(frames, Capacity() * 2));
    std::fill(end(), begin() + frames, T{});
    Head().size = frames;
  }

  std::unique_ptr<std::byte[]> block_;
};

// A series whose first frame is kept in place, for what every atom has: most structures have one frame. Its size is
// kept in the atom, beside the first frame, since a reader sets a frame of every atom in turn.
template <class T>
class FrameSeries {
  static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

 public:
  FrameSeries() = default;
  FrameSeries(const FrameSeries& other) : first_{other.first_} {
    if (other.size_ > 1) {
      Grow(other.size_ - 1);
      std::copy_n(other.Later(), other.size_ - 1, Later());
    }
    size_ = other.size_;
  }
  FrameSeries(FrameSeries&&) noexcept = default;
  FrameSeries& operator=(const FrameSeries& other) {
    if (this != &other) *this = FrameSeries{other};
    return *this;
  }
  FrameSeries& operator=(FrameSeries&&) noexcept = default;
  ~FrameSeries() = default;

  int size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool Covers(int frame) const { return frame >= 0 && frame < size_; }
  T operator[](int frame) const {
    if (!Covers(frame)) return T{};
    return frame == 0 ? first_ : Later()[frame - 1];
  }

  // The frames between the last one set and `frame` become zero.
  void Set(int frame, T value) {
    if (frame < 0) throw std::out_of_range{"a frame before the first"};
    if (frame == 0) {
      first_ = value;
    } else {
      if (frame > capacity_) Grow(std::max(frame, capacity_ * 2));
      if (frame > size_) std::fill(Later() + std::max(size_ - 1, 0), Later() + frame - 1, T{});
      Later()[frame - 1] = value;
    }
    size_ = std::max(size_, frame + 1);
  }
  void Reserve(int frames) {
    if (frames - 1 > capacity_) Grow(frames - 1);
  }
  void Clear() { *this = FrameSeries{}; }
  // Keeps the room, for a series that is about to be filled again.
  void Truncate(int frames) {
    if (frames >= size_) return;
    size_ = std::max(frames, 0);
    if (size_ == 0) first_ = T{};
  }
  FrameSeries Moved(int from, int to) const {
    FrameSeries moved;
    if (Covers(from)) moved.Set(to, (*this)[from]);
    return moved;
  }
  bool operator==(const FrameSeries& other) const {
    return size_ == other.size_ && (size_ == 0 || first_ == other.first_) &&
           std::equal(Later(), Later() + std::max(size_ - 1, 0), other.Later());
  }

 private:
  // Raw room: the pages of frames not yet set are not touched.
  T* Later() const { return reinterpret_cast<T*>(later_.get()); }
  void Grow(int capacity) {
    auto grown = std::make_unique_for_overwrite<std::byte[]>(sizeof(T) * capacity);
    if (size_ > 1) std::memcpy(grown.get(), later_.get(), sizeof(T) * (size_ - 1));
    later_ = std::move(grown);
    capacity_ = capacity;
  }

  T first_{};
  int size_ = 0;
  int capacity_ = 0;                    // of later_
  std::unique_ptr<std::byte[]> later_;  // from frame 1 on
};

}  // namespace osprey
