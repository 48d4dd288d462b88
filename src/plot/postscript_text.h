// UTF-8 text as the standard PostScript fonts can show it. FIG files use the same fonts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace osprey {

struct PostScriptRun {
  // Parentheses, backslashes and the angstrom sign are written as octal escapes, which both formats read.
  std::string escaped;
  bool symbolFont = false;
  std::string source;  // the run as it was given

  bool operator==(const PostScriptRun&) const = default;
};

// Greek letters go through the Symbol font; what no font holds becomes "?".
std::vector<PostScriptRun> SplitIntoPostScriptRuns(std::string_view text);

}  // namespace osprey
