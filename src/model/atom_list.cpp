#include "model/atom_list.h"

#include <algorithm>
#include <numeric>

#include "base/error.h"

namespace osprey {
namespace {

// Blocks double from the first to the largest, so that a small list stays small and a large one costs few allocations.
constexpr int kFirstBlock = 8;
constexpr int kLargestBlock = 4096;

}  // namespace

AtomList& AtomList::operator=(const AtomList& other) {
  if (this == &other) return *this;
  AtomList copy;
  if (!other.empty()) {
    copy.lastBlockSize_ = other.size();
    copy.blocks_.push_back(std::make_unique<AtomRecord[]>(copy.lastBlockSize_));
  }
  copy.atoms_.reserve(other.atoms_.size());
  for (const AtomRecord& atom : other) {
    copy.blocks_.back()[copy.usedOfLastBlock_] = atom;
    copy.atoms_.push_back(&copy.blocks_.back()[copy.usedOfLastBlock_++]);
  }
  copy.indexOfId_ = other.indexOfId_;
  copy.lastId_ = std::max(lastId_, other.lastId_);
  return *this = std::move(copy);
}

AtomList& AtomList::operator=(AtomList&& other) noexcept {
  atoms_ = std::move(other.atoms_);
  blocks_ = std::move(other.blocks_);
  usedOfLastBlock_ = std::exchange(other.usedOfLastBlock_, 0);
  lastBlockSize_ = std::exchange(other.lastBlockSize_, 0);
  vacant_ = std::move(other.vacant_);
  indexOfId_ = std::move(other.indexOfId_);
  lastId_ = std::max(lastId_, other.lastId_);
  other.atoms_.clear();
  other.blocks_.clear();
  other.vacant_.clear();
  other.indexOfId_.clear();
  return *this;
}

std::optional<int> AtomList::IndexOf(AtomId id) const {
  const auto number = static_cast<std::size_t>(id);
  if (number >= indexOfId_.size() || indexOfId_[number] < 0) return std::nullopt;
  return indexOfId_[number];
}

AtomRecord* AtomList::Find(AtomId id) {
  const std::optional<int> index = IndexOf(id);
  return index ? atoms_[*index] : nullptr;
}

const AtomRecord* AtomList::Find(AtomId id) const {
  const std::optional<int> index = IndexOf(id);
  return index ? atoms_[*index] : nullptr;
}

bool AtomList::operator==(const AtomList& other) const {
  return std::equal(begin(), end(), other.begin(), other.end());
}

AtomRecord& AtomList::Place(AtomRecord&& atom) {
  if (!vacant_.empty()) {
    AtomRecord* place = vacant_.back();
    vacant_.pop_back();
    return *place = std::move(atom);
  }
  if (blocks_.empty() || usedOfLastBlock_ == lastBlockSize_) {
    lastBlockSize_ = blocks_.empty() ? kFirstBlock : std::min(lastBlockSize_ * 2, kLargestBlock);
    blocks_.push_back(std::make_unique<AtomRecord[]>(lastBlockSize_));
    usedOfLastBlock_ = 0;
  }
  return blocks_.back()[usedOfLastBlock_++] = std::move(atom);
}

AtomRecord& AtomList::Add(AtomRecord atom) {
  atom.id = AtomId{++lastId_};
  AtomRecord& placed = Place(std::move(atom));
  if (indexOfId_.size() <= lastId_) indexOfId_.resize(lastId_ + 1, -1);
  indexOfId_[lastId_] = size();
  atoms_.push_back(&placed);
  return placed;
}

void AtomList::RemoveIf(const std::function<bool(const AtomRecord&)>& doomed) {
  // Decide first: the test may look at the list.
  std::vector<bool> goes;
  goes.reserve(atoms_.size());
  for (const AtomRecord& atom : *this) goes.push_back(doomed(atom));
  for (int i = 0; i < size(); ++i) {
    if (!goes[i]) continue;
    *atoms_[i] = AtomRecord{};
    vacant_.push_back(std::exchange(atoms_[i], nullptr));
  }
  std::erase(atoms_, nullptr);
  RebuildIndex();
}

void AtomList::Reorder(const std::vector<int>& order) {
  std::vector<int> sorted = order, everyIndex(atoms_.size());
  std::ranges::sort(sorted);
  std::iota(everyIndex.begin(), everyIndex.end(), 0);
  if (sorted != everyIndex) throw Error{"The new order does not name every atom once."};

  Storage reordered;
  reordered.reserve(order.size());
  for (const int index : order) reordered.push_back(atoms_[index]);
  atoms_ = std::move(reordered);
  RebuildIndex();
}

void AtomList::RebuildIndex() {
  std::ranges::fill(indexOfId_, -1);
  for (int i = 0; i < size(); ++i) {
    const auto number = static_cast<std::size_t>(atoms_[i]->id);
    if (number >= indexOfId_.size()) indexOfId_.resize(number + 1, -1);
    indexOfId_[number] = i;
  }
}

}  // namespace osprey
