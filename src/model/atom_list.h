// The one owner of a record's atoms. An atom keeps its address for as long as it lives, and only molData adds and
// removes atoms, so that nothing in the record is left referring to one that has gone. Atoms live in blocks that grow
// as the list does, not one allocation each; a removed atom's place is given to the next one added.
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "model/atom.h"

namespace osprey {

class AtomList {
  using Storage = std::vector<AtomRecord*>;

  template <class Atom>
  struct Iterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = AtomRecord;
    using difference_type = std::ptrdiff_t;
    using pointer = Atom*;
    using reference = Atom&;

    Storage::const_iterator place;

    Atom& operator*() const { return **place; }
    Atom* operator->() const { return *place; }
    Iterator& operator++() { return ++place, *this; }
    Iterator operator++(int) { return {place++}; }
    bool operator==(const Iterator&) const = default;
  };

 public:
  AtomList() = default;
  AtomList(const AtomList& other) { *this = other; }
  AtomList(AtomList&& other) noexcept { *this = std::move(other); }
  // Putting an earlier state back does not make the ids given out since then available again.
  AtomList& operator=(const AtomList& other);
  AtomList& operator=(AtomList&& other) noexcept;

  int size() const { return static_cast<int>(atoms_.size()); }
  bool empty() const { return atoms_.empty(); }
  AtomRecord& operator[](int index) { return *atoms_.at(index); }
  const AtomRecord& operator[](int index) const { return *atoms_.at(index); }
  AtomRecord& back() { return (*this)[size() - 1]; }

  Iterator<AtomRecord> begin() { return {atoms_.begin()}; }
  Iterator<AtomRecord> end() { return {atoms_.end()}; }
  Iterator<const AtomRecord> begin() const { return {atoms_.begin()}; }
  Iterator<const AtomRecord> end() const { return {atoms_.end()}; }

  // Null, or nothing, for an atom that has gone. Constant time.
  AtomRecord* Find(AtomId id);
  const AtomRecord* Find(AtomId id) const;
  std::optional<int> IndexOf(AtomId id) const;

  bool operator==(const AtomList& other) const;

 private:
  friend struct molData;
  AtomRecord& Add(AtomRecord atom);
  void RemoveIf(const std::function<bool(const AtomRecord&)>& doomed);
  void Reorder(const std::vector<int>& order);
  void RebuildIndex();
  AtomRecord& Place(AtomRecord&& atom);

  Storage atoms_;  // in order
  std::vector<std::vector<AtomRecord>> blocks_;  // each is filled up to its capacity and then never grows
  std::vector<AtomRecord*> vacant_;  // places of atoms that have gone, reset to a plain atom
  std::vector<int> indexOfId_;       // by the id's number; -1 for an atom that has gone
  std::uint32_t lastId_ = 0;
};

}  // namespace osprey
