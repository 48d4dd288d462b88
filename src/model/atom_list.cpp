#include "model/atom_list.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "base/error.h"

namespace osprey {
namespace {

// Blocks double from the first to the largest, so that a small list stays small and a large one costs few allocations.
constexpr std::size_t kFirstBlock = 8;
constexpr std::size_t kLargestBlock = 4096;

}  // namespace

AtomList& AtomList::operator=(const AtomList& other) {
  if (this == &other) return *this;
  AtomList copy;
  copy.blocks_.emplace_back().reserve(other.atoms_.size());
  copy.atoms_.reserve(other.atoms_.size());
  for (const AtomRecord& atom : other) copy.atoms_.push_back(&copy.blocks_.back().emplace_back(atom));
  copy.indexOfId_ = other.indexOfId_;
  copy.lastId_ = std::max(lastId_, other.lastId_);
  return *this = std::move(copy);
}

AtomList& AtomList::operator=(AtomList&& other) noexcept {
  atoms_ = std::move(other.atoms_);
  blocks_ = std::move(other.blocks_);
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
  if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
    const std::size_t size = blocks_.empty() ? kFirstBlock : std::min(blocks_.back().capacity() * 2, kLargestBlock);
    blocks_.emplace_back().reserve(std::max<std::size_t>(size, kFirstBlock));
  }
  return blocks_.back().emplace_back(std::move(atom));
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
