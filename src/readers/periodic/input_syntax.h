// Pieces of syntax that the hand-written inputs of several codes share.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/matrix.h"
#include "base/text_file_reader.h"
#include "base/tokens.h"

namespace osprey {

// A number, or a quotient such as "1/3". Throws for anything else.
double RequireFraction(std::string_view word);
Vector3 NextFractions(Tokens& tokens, std::string_view what = {});

// Calls `read`. An Error that names no line is given the file's name and the line that reading had come to, which is
// the line that did not read.
void NamingTheLine(const TextFileReader& lines, const std::function<void()>& read);

// The next three lines, each of which begins with a vector.
Matrix3 ReadVectorLines(TextFileReader& lines, std::string_view what);

// The next line that holds more than a comment, without the comment. `what` is as for TextFileReader::Require.
std::string_view RequireContent(TextFileReader& lines, std::string_view commentCharacters, std::string_view what);

// "KEY=value". The value runs up to the next key, so it may be several words.
struct Assignment {
  std::string_view key;
  std::string_view value;
};
std::vector<Assignment> SplitAssignments(std::string_view text);
std::optional<std::string_view> FindValue(const std::vector<Assignment>& assignments, std::string_view key);

// Opens the files that an input includes, and stops one that includes itself.
class Includes {
 public:
  // A relative name lies in the folder of `from`. Nothing when there is no such file.
  std::optional<TextFileReader> Open(const TextFileReader& from, std::string_view name);

 private:
  int opened_ = 0;
};

}  // namespace osprey
