// The Fortran namelists and cards of a pw.x input:
//
//   &SYSTEM  ibrav = 2, celldm(1) = 10.2  nat=2 ntyp = 1 ! a comment
//   /
//   ATOMIC_POSITIONS {crystal}
//   Si 0.00 0.00 0.00
//
// Names are kept in lower case, with their index ("celldm(1)"); values as written, without quotes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace osprey {

struct EspressoCard {
  std::string name;                       // upper case: "ATOMIC_POSITIONS"
  std::string option;                     // lower case, without braces or parentheses: "crystal", "alat= 8.68"
  std::vector<std::string> lines;         // up to the next card or namelist, comments and blank lines left out
  std::vector<std::int64_t> lineNumbers;  // of `lines` in the file, from 1
  std::int64_t line = 0;                  // of its name
};

struct EspressoInput {
  std::map<std::string, std::map<std::string, std::string>> namelists;  // "system" -> "ibrav" -> "2"
  std::vector<EspressoCard> cards;
  std::map<std::string, std::map<std::string, std::int64_t>> lineNumbers;  // of each value, from 1
  std::map<std::string, std::int64_t> namelistLines;                       // of "&SYSTEM"
  std::string file;  // the name, without its folder, for refusals that name a card's line

  // The line of the value, else that of its namelist, else none.
  Place PlaceOf(std::string_view namelist, std::string_view name = {}) const;

  std::optional<std::string> Find(std::string_view namelist, std::string_view name) const;
  // Throws for a value that is no number.
  std::optional<double> Number(std::string_view namelist, std::string_view name) const;
  const EspressoCard* Card(std::string_view name) const;
};

// The refusal at that place, or without a place where the line is not known (0).
Error RefusalAt(const Place& place, std::string_view problem);

// Throws for a namelist without its closing "/".
EspressoInput ParseEspressoInput(std::string_view text, std::string_view file = {});

}  // namespace osprey
