// Walks through the words and numbers of one line, without copying it.
//
// Numbers are scanned the way Fortran writes columns: "1.0D-03", "0.3456-101" (an exponent of three digits loses its
// letter), and columns that have run together, such as "-101.5-100.2", which is two numbers.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/vector3.h"

namespace osprey {

class Tokens {
 public:
  // Words are separated by white space and any of `alsoSeparating`. Both texts must outlive this object.
  explicit Tokens(std::string_view line, std::string_view alsoSeparating = {})
      : line_{line}, rest_{line}, separators_{alsoSeparating} {}

  bool AtEnd() const;
  std::string_view Rest() const;  // trimmed

  // The next word; empty at the end of the line.
  std::string_view Next();
  std::string_view Peek() const;
  Tokens& Skip(int words = 1);

  // Throw an Error that quotes the line when no such number comes next.
  int NextInt();
  double NextDouble();
  Vector3 NextVector();

  // Give nothing, and stay where they are, when no such number comes next.
  std::optional<int> TryInt();
  std::optional<double> TryDouble();
  std::optional<Vector3> TryVector();

  // The numbers from here to the end of the line or to the first word that is none, where that word may rightly
  // follow them, such as a label; the caller looks at what is left. A reader that holds a row to be numbers only
  // reads it with LineNumbers::Rest (base/line_numbers.h), which refuses the word.
  std::vector<double> DoublesUntilWord();

 private:
  std::string_view line_;
  std::string_view rest_;
  std::string_view separators_;
};

}  // namespace osprey
