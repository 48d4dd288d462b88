#include "model/atom_list.h"

#include <algorithm>
#include <numeric>

#include "base/error.h"

namespace osprey {

AtomList& AtomList::operator=(const AtomList& other) {
  Storage copies;
  copies.reserve(other.atoms_.size());
  for (const AtomRecord& atom : other) copies.push_back(std::make_unique<AtomRecord>(atom));
  atoms_ = std::move(copies);
  indexOfId_ = other.indexOfId_;
  lastId_ = std::max(lastId_, other.lastId_);
  return *this;
}

AtomList& AtomList::operator=(AtomList&& other) noexcept {
  atoms_ = std::move(other.atoms_);
  indexOfId_ = std::move(other.indexOfId_);
  lastId_ = std::max(lastId_, other.lastId_);
  return *this;
}

std::optional<int> AtomList::IndexOf(AtomId id) const {
  const auto found = indexOfId_.find(id);
  if (found == indexOfId_.end()) return std::nullopt;
  return found->second;
}

AtomRecord* AtomList::Find(AtomId id) {
  const std::optional<int> index = IndexOf(id);
  return index ? atoms_[*index].get() : nullptr;
}

const AtomRecord* AtomList::Find(AtomId id) const {
  const std::optional<int> index = IndexOf(id);
  return index ? atoms_[*index].get() : nullptr;
}

bool AtomList::operator==(const AtomList& other) const {
  return std::equal(begin(), end(), other.begin(), other.end());
}

AtomRecord& AtomList::Add(AtomRecord atom) {
  atom.id = AtomId{++lastId_};
  indexOfId_.emplace(atom.id, size());
  return *atoms_.emplace_back(std::make_unique<AtomRecord>(std::move(atom)));
}

void AtomList::RemoveIf(const std::function<bool(const AtomRecord&)>& doomed) {
  // Decide first: the test may look at the list.
  std::vector<bool> goes;
  goes.reserve(atoms_.size());
  for (const AtomRecord& atom : *this) goes.push_back(doomed(atom));
  for (int i = 0; i < size(); ++i) {
    if (goes[i]) atoms_[i].reset();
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
  for (const int index : order) reordered.push_back(std::move(atoms_[index]));
  atoms_ = std::move(reordered);
  RebuildIndex();
}

void AtomList::RebuildIndex() {
  indexOfId_.clear();
  for (int i = 0; i < size(); ++i) indexOfId_.emplace(atoms_[i]->id, i);
}

}  // namespace osprey
