// The values that a user can edit for each element.
#pragma once

#include <array>
#include <memory>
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

// Copies share their rows until one of them is edited, so that every record can keep its own table and a file of
// thousands of molecules does not hold thousands of tables.
class ElementTable {
 public:
  ElementTable();  // the built-in values
  // Copied, never moved: a table that was moved from is still read.
  ElementTable(const ElementTable&) = default;
  ElementTable& operator=(const ElementTable&) = default;

  // A number that is no element gives the neutral values of a default ElementData.
  const ElementData& operator[](int element) const;
  // Throws for a number that is no element. The reference is this table's alone until the table is next copied.
  ElementData& Edit(int element);

  bool operator==(const ElementTable& other) const;

 private:
  using Rows = std::array<ElementData, kElementCount>;
  std::shared_ptr<Rows> rows_;
};

// A shared table of the built-in values.
const ElementTable& BuiltInElements();

}  // namespace osprey
