// The facts about the elements that no setting changes. An element is an int: its atomic number, or 0 for the ghost.
#pragma once

#include <optional>
#include <string_view>

namespace osprey {

inline constexpr int kElementCount = 110;
inline constexpr int kGhostElement = 0;  // "X": a position without an atom
inline constexpr int kHydrogen = 1;

constexpr bool IsElement(int element) { return element >= 0 && element < kElementCount; }

// "X" for the ghost; empty for a number that is no element.
std::string_view ElementSymbol(int element);

// The element that a label begins with, in any case: "CA" is calcium, "C1" and "C 1" carbon, "Fe3+" iron. A first word
// of more than two characters needs a digit or a sign as its third, so "Carbon" is no element, and neither is "OW".
std::optional<int> ElementIndexOfSymbol(std::string_view label);

// Transition metals always count their d electrons, and lanthanides and actinides their f electrons. The flag adds the
// filled d and f shells of the elements after them: gallium has 3 or 13. 0 above 118.
int ValenceElectronsOfZ(int atomicNumber, bool countFilledShells);

// The electrons outside the last noble-gas shell, not counting f shells; 3 throughout the lanthanides and actinides,
// and -1 above 118.
double ValenceElectronsOfZSimple(int atomicNumber);

}  // namespace osprey
