#include "readers/periodic/input_syntax.h"

#include <algorithm>

#include "base/error.h"
#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "readers/trajectory_selection.h"

namespace osprey {

double RequireFraction(std::string_view word) {
  if (!Contains(word, "/")) return RequireDouble(word);
  const double quotient = RequireDouble(Before(word, "/")) / RequireDouble(After(word, "/"));
  if (!std::isfinite(quotient)) throw Error{Sprintf("\"%s\" divides by zero.", ToUtf8(word))};
  return quotient;
}

Vector3 NextFractions(Tokens& tokens, std::string_view what) {
  Vector3 vector;
  for (int axis = 0; axis < 3; ++axis) {
    if (Contains(tokens.Peek(), "/")) {
      vector[axis] = RequireFraction(tokens.Next());
    } else if (const std::optional<double> value = tokens.TryDouble()) {
      vector[axis] = *value;
    } else {
      throw Error{NumberRefusal(what, tokens.Peek())};
    }
  }
  return vector;
}

void NamingTheLine(const TextFileReader& lines, const std::function<void()>& read) {
  try {
    read();
  } catch (const SelectionBeyondFile&) {
    throw;  // the file is sound: no line of it is at fault
  } catch (const Error& problem) {
    lines.Fail(problem);
  }
}

Matrix3 ReadVectorLines(TextFileReader& lines, std::string_view what) {
  Matrix3 matrix;
  const std::string number = Sprintf("A number of %s", what);
  for (Vector3& row : matrix.rows) {
    lines.Require(what);
    row = LineNumbers{lines, ","}.Vector(number);
  }
  return matrix;
}

std::string_view RequireContent(TextFileReader& lines, std::string_view commentCharacters, std::string_view what) {
  while (true) {
    const std::string_view content = Trim(StripComment(lines.Require(what), commentCharacters));
    if (!content.empty()) return content;
  }
}

std::vector<Assignment> SplitAssignments(std::string_view text) {
  std::vector<Assignment> assignments;
  std::size_t valueStart = 0;
  for (std::size_t sign = text.find('='); sign != text.npos; sign = text.find('=', valueStart)) {
    std::size_t keyStart = sign;
    while (keyStart > valueStart && !IsSpace(text[keyStart - 1])) --keyStart;
    if (!assignments.empty()) assignments.back().value = Trim(text.substr(valueStart, keyStart - valueStart));
    assignments.push_back({.key = text.substr(keyStart, sign - keyStart)});
    valueStart = sign + 1;
  }
  if (!assignments.empty()) assignments.back().value = Trim(text.substr(valueStart));
  return assignments;
}

std::optional<std::string_view> FindValue(const std::vector<Assignment>& assignments, std::string_view key) {
  const auto found = std::ranges::find(assignments, key, &Assignment::key);
  return found == assignments.end() ? std::nullopt : std::optional{found->value};
}

std::optional<TextFileReader> Includes::Open(const TextFileReader& from, std::string_view name) {
  constexpr int kMostIncludes = 100;
  const Path path = from.GetFileName().parent_path() / name;
  if (!FileExists(path)) return std::nullopt;
  if (++opened_ > kMostIncludes) from.Fail("The files include one another without end");
  return TextFileReader{path};
}

}  // namespace osprey
