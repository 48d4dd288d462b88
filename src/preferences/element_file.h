// "osprey_atoms_pref": comments, a version line, and one row an element in the order of the atomic numbers.
//
//   symbol radius angle red green blue mass bond-radius [charge] oxidation electronegativity name
//
// The first row decides for all whether there is a charge column.
#pragma once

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

}  // namespace osprey
