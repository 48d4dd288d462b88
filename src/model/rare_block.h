// A block of data that most owners never have. Absent it costs one pointer, and reads as an empty block, so that a
// copy, a comparison and an undo snapshot see no difference between "absent" and "present but empty".
#pragma once

#include <memory>

namespace osprey {

template <class T>
class RareBlock {
 public:
  RareBlock() = default;
  RareBlock(const RareBlock& other) : block_{other.block_ ? std::make_unique<T>(*other.block_) : nullptr} {}
  RareBlock(RareBlock&&) noexcept = default;
  RareBlock& operator=(const RareBlock& other) {
    if (this != &other) block_ = other.block_ ? std::make_unique<T>(*other.block_) : nullptr;
    return *this;
  }
  RareBlock& operator=(RareBlock&&) noexcept = default;

  bool Exists() const { return block_ != nullptr; }
  const T& Get() const { return block_ ? *block_ : Empty(); }
  T& Make() {
    if (!block_) block_ = std::make_unique<T>();
    return *block_;
  }
  // Gives the memory back once the block holds nothing.
  void Tidy() {
    if (block_ && *block_ == Empty()) block_.reset();
  }

  bool operator==(const RareBlock& other) const { return Get() == other.Get(); }

 private:
  static const T& Empty() {
    static const T empty{};
    return empty;
  }

  std::unique_ptr<T> block_;
};

}  // namespace osprey
