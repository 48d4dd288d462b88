#include "readers/periodic/sphinx.h"

#include "base/text.h"
#include "readers/periodic/input_syntax.h"

namespace osprey {
namespace {

class SphinxReader {
 public:
  std::vector<SphinxStatement> statements;

  void Read(TextFileReader& lines) {
    while (lines.ReadNextLine()) {
      const std::string_view line = lines.Line();
      std::string text = ToUpper(line);
      if (Contains(text, "INCLUDE")) {
        if (Contains(text, "{")) ParseStatements(Before(text, "{"), lines);
        const std::string_view name =
            Contains(line, "<") ? Before(After(line, "<"), ">") : Before(After(line, "\""), "\"");
        if (std::optional<TextFileReader> included = includes_.Open(lines, name)) Read(*included);
        continue;
      }
      if (Contains(text, "{")) text = ReplaceAll(ReplaceAll(text, "{", ";"), "}", ";");
      ParseStatements(text, lines);
    }
  }

 private:
  void ParseStatements(std::string_view text, const TextFileReader& lines) {
    // Each substitution can multiply the length.
    constexpr std::size_t kLongestValue = 10'000;
    for (const std::string_view piece : Split(text, ';')) {
      const std::string_view name = Trim(Before(piece, "="));
      if (!Contains(piece, "=") || name.starts_with("//")) continue;
      std::string value{Trim(After(piece, "="))};
      for (const SphinxStatement& earlier : statements) {
        if (earlier.name.size() < 2 || !Contains(value, earlier.name)) continue;
        value = ReplaceAll(value, earlier.name, earlier.value);
        if (value.size() > kLongestValue) lines.Fail("The value grows too long");
      }
      statements.push_back({std::string{name}, std::move(value)});
    }
  }

  Includes includes_;
};

}  // namespace

std::vector<SphinxStatement> ReadSphinxInput(TextFileReader& lines) {
  SphinxReader reader;
  reader.Read(lines);
  return std::move(reader.statements);
}

}  // namespace osprey
