#include "base/line_numbers.h"

#include "base/numbers.h"
#include "base/text.h"

namespace osprey {

LineNumbers::LineNumbers(const TextFileReader& lines, std::string_view alsoSeparating)
    : lines_{lines}, tokens_{lines.Line(), alsoSeparating} {}

LineNumbers::LineNumbers(const TextFileReader& lines, std::string_view text, std::string_view alsoSeparating)
    : lines_{lines}, tokens_{text, alsoSeparating} {}

void LineNumbers::FailAtNext(std::string_view what, bool whole) const {
  RefuseNumber(lines_, what, tokens_.Peek(), whole);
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

void LineNumbers::End() const { RequireRowEndsHere(lines_, tokens_, numbersRead_); }

void RequireRowEndsHere(const TextFileReader& lines, const Tokens& row, std::size_t count) {
  if (row.AtEnd()) return;
  lines.Fail(Sprintf("The row holds more than %d %s: \"%s\"", count, count == 1 ? "number" : "numbers",
                     ToUtf8(row.Rest().substr(0, 80))));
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
