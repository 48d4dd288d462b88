// The one way a reader reads the numbers of the line it stands on. Each refusal goes through the reader, so that it
// names the file and the line, and says one thing for each kind of fault:
//   a word that is no number, or none where one must be:   a.out, line 12: The charge "1.2.3" is not a number
//   a number too many at the end of a row:                 a.out, line 12: The row holds more than 3 numbers: "4.0"
// `what` is empty or names the number, capitalised: "The charge" (see NumberRefusal in base/numbers.h).
//
//   LineNumbers row{lines};
//   const int number = row.Int("The atom's number");
//   row.Skip();  // the symbol
//   const Vector3 position = row.Vector("A coordinate");
//   row.End();
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/text_file_reader.h"
#include "base/tokens.h"
#include "base/vector3.h"

namespace osprey {

class LineNumbers {
 public:
  // The line read last; or `text`, a part of it, which must outlive this object. Words are separated as by Tokens.
  explicit LineNumbers(const TextFileReader& lines, std::string_view alsoSeparating = {});
  LineNumbers(const TextFileReader& lines, std::string_view text, std::string_view alsoSeparating);
  // For a line that the reader has kept, such as a row of a card read before: `text` at `place`, or nowhere named
  // when its number is 0.
  LineNumbers(Place place, std::string_view text, std::string_view alsoSeparating = {});

  double Double(std::string_view what);
  int Int(std::string_view what);
  Vector3 Vector(std::string_view what);
  // Exactly `count` numbers, with which the row ends.
  std::vector<double> Exactly(std::size_t count, std::string_view what);
  // Every word left, each of which must be a number.
  std::vector<double> Rest(std::string_view what);
  // Fails unless the row ends here.
  void End() const;

  // For the words between the numbers.
  std::string_view Word() { return tokens_.Next(); }
  LineNumbers& Skip(int words = 1) {
    tokens_.Skip(words);
    return *this;
  }
  bool AtEnd() const { return tokens_.AtEnd(); }
  Tokens& Words() { return tokens_; }

  // A refusal of this row that is no number's: "a.out, line 12: problem".
  [[noreturn]] void Fail(std::string_view problem) const;

 private:
  [[noreturn]] void FailAtNext(std::string_view what, bool whole) const;

  const TextFileReader* lines_ = nullptr;  // or else place_
  Place place_;
  Tokens tokens_;
  std::size_t numbersRead_ = 0;
};

// Fails unless the row has no word left after its `count` numbers.
void RequireRowEndsHere(const TextFileReader& lines, const Tokens& row, std::size_t count);

// For a reader that finds a field of the line to be no number itself, such as a column of fixed width: fails with the
// one refusal, `what "text" is not a number` ("is not a whole number" when `whole`).
[[noreturn]] void RefuseNumber(const TextFileReader& lines, std::string_view what, std::string_view text,
                               bool whole = false);

// A word of the line, such as one of SplitWords, that must be one number.
double RequireDouble(const TextFileReader& lines, std::string_view word, std::string_view what = {});
int RequireInt(const TextFileReader& lines, std::string_view word, std::string_view what = {});

// Fails unless a row of a numbered table carries its number, as a row lost or given twice would not: "The row of atom
// 3 is out of its place" for `expected` 3 and `row` "row of atom".
void RequireRowNumber(const TextFileReader& lines, std::optional<int> number, int expected,
                      std::string_view row = "row of atom");

}  // namespace osprey
