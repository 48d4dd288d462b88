// The values that a user can edit for each element.
#pragma once

#include <array>
#include <string>

#include "base/colour.h"
#include "preferences/elements.h"

namespace osprey {

struct ElementData {
  double radius = 0.001;  // angstrom; for drawing and for the automatic bond search
  double angle = 0;       // degrees; the bond angle at an atom that is added by hand
  Colour colour;
  double mass = 0;
  double bondRadius = 0;  // angstrom; classifies a bond by its length
  double charge = 0;
  double oxidation = 0;
  double electronegativity = 0;
  std::string fullName;

  bool operator==(const ElementData&) const = default;
};

class ElementTable {
 public:
  ElementTable();  // the built-in values

  // A number that is no element gives the neutral values of a default ElementData.
  const ElementData& operator[](int element) const;
  // Throws for a number that is no element.
  ElementData& Edit(int element);

  bool operator==(const ElementTable&) const = default;

 private:
  std::array<ElementData, kElementCount> rows_;
};

// A shared table of the built-in values.
const ElementTable& BuiltInElements();

}  // namespace osprey
