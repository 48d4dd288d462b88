// "osprey_atoms_pref": comments, a version line, and one row an element in the order of the atomic numbers.
//
//   symbol radius angle red green blue mass bond-radius [charge] oxidation electronegativity name
//
// The first row decides for all whether there is a charge column.
#pragma once

#include <array>
#include <span>
#include <string>

#include "base/text_file_reader.h"
#include "preferences/element_table.h"

namespace osprey {

struct ElementFile {
  ElementTable elements;    // the built-in values where the file has no row
  bool isOutdated = false;  // older than the current version, and to be written anew
};

// Throws for a version that cannot be read.
ElementFile ReadElementFile(TextFileReader& lines);

enum class ElementFileLayout {
  BuiltIn,   // the file of a first start, without charges
  Upgraded,  // an outdated file, written anew
  Saved,     // from the element dialog
};

std::string FormatElementFile(const ElementTable& elements, ElementFileLayout layout);

// A row of the saved layout as the element dialog holds it: the symbol, ten numbers and the name, each a text.
using ElementFileRow = std::array<std::string, 12>;
// The saved layout with the texts as they stand, one row an element; an empty name is written "none".
std::string FormatElementFile(std::span<const ElementFileRow> rows);

}  // namespace osprey
