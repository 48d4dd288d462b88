#include "base/line_numbers.h"

#include <utility>

#include "base/numbers.h"
#include "base/text.h"

namespace osprey {

LineNumbers::LineNumbers(const TextFileReader& lines, std::string_view alsoSeparating)
    : lines_{&lines}, tokens_{lines.Line(), alsoSeparating} {}

LineNumbers::LineNumbers(const TextFileReader& lines, std::string_view text, std::string_view alsoSeparating)
    : lines_{&lines}, tokens_{text, alsoSeparating} {}

LineNumbers::LineNumbers(Place place, std::string_view text, std::string_view alsoSeparating)
    : place_{std::move(place)}, tokens_{text, alsoSeparating} {}

void LineNumbers::Fail(std::string_view problem) const {
  if (lines_) lines_->Fail(problem);
  if (place_.number == 0) throw Error{std::string{problem}};
  throw Error{place_, problem};
}

void LineNumbers::FailAtNext(std::string_view what, bool whole) const {
  Fail(NumberRefusal(what, tokens_.Peek(), whole));
}

double LineNumbers::Double(std::string_view what) {
  const std::optional<double> value = tokens_.TryDouble();
  if (!value) FailAtNext(what, false);
  ++numbersRead_;
  return *value;
}

int LineNumbers::Int(std::string_view what) {
  const std::optional<int> value = tokens_.TryInt();
  if (!value) FailAtNext(what, true);
  ++numbersRead_;
  return *value;
}

Vector3 LineNumbers::Vector(std::string_view what) {
  Vector3 vector;
  for (int axis = 0; axis < 3; ++axis) vector[axis] = Double(what);
  return vector;
}

std::vector<double> LineNumbers::Exactly(std::size_t count, std::string_view what) {
  std::vector<double> values(count);
  for (double& value : values) value = Double(what);
  End();
  return values;
}

std::vector<double> LineNumbers::Rest(std::string_view what) {
  std::vector<double> values;
  while (!tokens_.AtEnd()) values.push_back(Double(what));
  return values;
}

namespace {

std::string RowTooLong(const Tokens& row, std::size_t count) {
  return Sprintf("The row holds more than %d %s: \"%s\"", count, count == 1 ? "number" : "numbers",
                 ToUtf8(row.Rest().substr(0, 80)));
}

}  // namespace

void LineNumbers::End() const {
  if (!tokens_.AtEnd()) Fail(RowTooLong(tokens_, numbersRead_));
}

void RequireRowEndsHere(const TextFileReader& lines, const Tokens& row, std::size_t count) {
  if (!row.AtEnd()) lines.Fail(RowTooLong(row, count));
}

void RefuseNumber(const TextFileReader& lines, std::string_view what, std::string_view text, bool whole) {
  lines.Fail(NumberRefusal(what, text, whole));
}

double RequireDouble(const TextFileReader& lines, std::string_view word, std::string_view what) {
  if (const std::optional<double> value = ParseDouble(word)) return *value;
  RefuseNumber(lines, what, word);
}

int RequireInt(const TextFileReader& lines, std::string_view word, std::string_view what) {
  if (const std::optional<int> value = ParseInt(word)) return *value;
  RefuseNumber(lines, what, word, true);
}

void RequireRowNumber(const TextFileReader& lines, std::optional<int> number, int expected, std::string_view row) {
  if (number != expected) lines.Fail(Sprintf("The %s %d is out of its place", row, expected));
}

}  // namespace osprey
