// VMD scripts. Only the "mol new" commands count; each names a file to open.
#include "base/text.h"
#include "base/tokens.h"
#include "readers/periodic/periodic_readers.h"

namespace osprey {
namespace {

// A Tcl word: in braces, in quotes, or bare.
std::string_view FirstWord(std::string_view text) {
  text = Trim(text);
  if (text.starts_with('{')) return Before(text.substr(1), "}");
  if (text.starts_with('"')) return Before(text.substr(1), "\"");
  return Tokens{StripComment(text, ";]")}.Next();
}

}  // namespace

void ReadVmdScript(ReaderContext& context) {
  while (context.lines.ReadNextLine()) {
    const std::string_view line = context.lines.Line();
    if (Trim(line).starts_with('#')) continue;
    Tokens tokens{Before(line, ";#"), "[;"};
    while (!tokens.AtEnd()) {
      if (tokens.Next() != "mol" || tokens.Peek() != "new") continue;
      const std::string_view name = FirstWord(tokens.Skip().Rest());
      if (!name.empty()) context.filesToOpen.push_back(context.file.parent_path() / name);
    }
  }
}

}  // namespace osprey
