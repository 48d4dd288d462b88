// Finds the points near a place in constant time, in open space or in a periodic cell. Every search over pairs of
// atoms goes through it, so that none is quadratic.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "base/matrix.h"

namespace osprey {

class NeighbourGrid {
 public:
  struct Neighbour {
    int index;       // in the order of adding, from 0
    Vector3 offset;  // from the place asked about to the point or its periodic image
  };

  // All positions are Cartesian, anywhere in space. With a `lattice` (vectors as rows) every periodic image of a point
  // within the radius is a neighbour of its own, also when the radius exceeds the cell.
  // A lattice without volume counts as none, and a point that is not finite has no neighbours.
  explicit NeighbourGrid(double radius, const std::optional<Matrix3>& lattice = std::nullopt);
  NeighbourGrid(std::span<const Vector3> points, double radius, const std::optional<Matrix3>& lattice = std::nullopt);
  NeighbourGrid(NeighbourGrid&&) noexcept;
  NeighbourGrid& operator=(NeighbourGrid&&) noexcept;
  ~NeighbourGrid();

  // Returns the point's index.
  int Add(const Vector3& point);

  // In no particular order. A point at the place itself is a neighbour too. Throws when the radius spans millions of
  // cells.
  void ForEachNear(const Vector3& place, const std::function<void(const Neighbour&)>& visit) const;
  // The nearest neighbour among those whose index `accept` allows (all, when it is empty).
  std::optional<Neighbour> FindNearest(const Vector3& place, const std::function<bool(int)>& accept = {}) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace osprey
