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

namespace osprey {

struct EspressoCard {
  std::string name;                       // upper case: "ATOMIC_POSITIONS"
  std::string option;                     // lower case, without braces or parentheses: "crystal", "alat= 8.68"
  std::vector<std::string> lines;         // up to the next card or namelist, comments and blank lines left out
  std::vector<std::int64_t> lineNumbers;  // of `lines` in the file, from 1
};

struct EspressoInput {
  std::map<std::string, std::map<std::string, std::string>> namelists;  // "system" -> "ibrav" -> "2"
  std::vector<EspressoCard> cards;
  std::string file;  // the name, without its folder, for refusals that name a card's line

  std::optional<std::string> Find(std::string_view namelist, std::string_view name) const;
  // Throws for a value that is no number.
  std::optional<double> Number(std::string_view namelist, std::string_view name) const;
  const EspressoCard* Card(std::string_view name) const;
};

// Throws for a namelist without its closing "/".
EspressoInput ParseEspressoInput(std::string_view text, std::string_view file = {});

}  // namespace osprey
