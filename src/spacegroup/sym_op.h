// A symmetry operation on fractional coordinates, held exactly, and its text form.
#pragma once

#include <array>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "base/matrix.h"

namespace osprey {

// The map x -> matrix * x + twelfths / 12. Operations that differ by a lattice translation count as one, so every
// function here returns twelfths from 0 to 11.
struct SymOp {
  std::array<std::array<int, 3>, 3> matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::array<int, 3> twelfths{};

  // Nothing unless the matrix is integral with determinant +-1 and the translation is made of twelfths.
  static std::optional<SymOp> From(const Matrix3& rotation, const Vector3& translation = {});

  Matrix3 Rotation() const;
  Vector3 Translation() const;
  // The result is not folded into the cell.
  Vector3 Apply(const Vector3& fractional) const;

  // This operation followed by the inversion through the origin.
  SymOp Negated() const;

  // "-x y+0.5 -z+1/3", as the database writes it.
  std::string Text() const;
  // "-x,y+1/2,-z+1/3", as International Tables and CIF files write it.
  std::string Triplet() const;

  auto operator<=>(const SymOp&) const = default;
};

// First b, then a.
SymOp operator*(const SymOp& a, const SymOp& b);

// The value of one component is factors.Dot(position) + constant.
struct SymOpComponent {
  Vector3 factors;
  double constant = 0;
};

// A sum of terms in any order and either case: "-x+y", "1/2+Z", "z-0.25", "2x-y".
std::optional<SymOpComponent> ParseSymOpComponent(std::string_view text);

// Three components, separated by commas or else by blanks. ParseAffineOperation takes any coefficients.
std::optional<Matrix4> ParseAffineOperation(std::string_view text);
std::optional<SymOp> CompileSymOp(std::string_view text);

}  // namespace osprey
