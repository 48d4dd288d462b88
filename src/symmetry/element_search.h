// Which elements of the catalogue a crystal has, the symbol that they spell, and how one of them is drawn.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include "symmetry/cell_content.h"
#include "symmetry/element_catalogue.h"

namespace osprey {

struct SymmetryResult {
  std::array<unsigned, static_cast<int>(ElementWord::Count)> words{};
  std::set<CrystalSystem> systems;  // all that the cell's metric allows on its standard axes
  char latticeLetter = 'P';

  // From the identification tables, which know the standard settings only. FindSpaceGroup is what names a crystal.
  std::string symbol;  // without the lattice letter
  std::string fullSymbol;
  bool secondOrigin = false;

  // The rows to list; never empty.
  std::vector<SymmetryElement> elements;

  unsigned& Bits(ElementWord word) { return words[static_cast<int>(word)]; }
  unsigned Bits(ElementWord word) const { return words[static_cast<int>(word)]; }
};

// The symbol is that of a group below `upperGroupLimit`, unless that is 0.
SymmetryResult SearchSymmetryElements(const CellContent& content, double accuracy, int upperGroupLimit = 0);

// `toCartesian` takes the fractional coordinates of the cell searched into the structure. Throws for an element that
// has no figure.
SymmetryDisplay ShowSymmetryElement(const SymmetryElement& element, const Matrix4& toCartesian);

inline constexpr char kUnsupportedElement[] = "Element not yet supported!\nSorry.";

}  // namespace osprey
