#include "export/gom_entry.h"

#include <algorithm>
#include <new>

#include "base/error.h"
#include "base/numbers.h"
#include "base/text.h"
#include "export/gom_expander.h"
#include "base/typed_numbers.h"

namespace osprey {
namespace {

constexpr std::pair<const char*, Kind> kKindLetters[] = {
    {"c", Kind::Crystal}, {"m", Kind::Molecule}, {"s", Kind::Dynamics}};

DataKind KindsOfLetters(std::string_view letters, DataKind kinds) {
  for (const auto& [letter, kind] : kKindLetters) {
    if (Contains(letters, letter)) kinds.Set(kind);
  }
  return kinds;
}

// "m(a)" is all steps up to the one shown; else "m(3-7)" or "m(5)".
std::pair<int, int> StepRange(std::string_view line, int shownStep) {
  if (line.starts_with("m(a)")) return {1, shownStep};
  const std::string_view range = Before(After(line, "("), ")");
  const auto step = [&](std::string_view text) {
    if (const std::optional<int> number = ReadTypedInteger(text)) return *number;
    throw Error{Sprintf("The module's line \"%s\" names the steps by number, not \"%s\".", line, Trim(text))};
  };
  const int first = std::max(step(Before(range, "-")), 1);
  return {first, Contains(range, "-") ? std::max(step(After(range, "-")), first) : first};
}

}  // namespace

std::optional<GomEntry> ReadGomEntry(TextFileReader& lines) {
  GomEntry module;
  if (lines.ReadNextLine()) module.title = ToUtf8(lines.Line());
  while (lines.ReadNextLine()) {
    std::string_view line = lines.Line();
    if (line.empty() && !lines.LineIsComplete()) break;
    if (Contains(line, "i(")) {
      module.kinds = KindsOfLetters(Before(After(line, "("), ")"), module.kinds);
      line = Before(line, "(");
    }
    module.lines.push_back(ToUtf8(line));
  }
  if (module.lines.empty()) return std::nullopt;
  if (module.kinds.IsEmpty()) module.kinds = KindsOfLetters("cms", {});
  return module;
}

std::optional<GomEntry> LoadGomFile(const Path& path) {
  TextFileReader lines{path};
  return ReadGomEntry(lines);
}

std::string WriteGomFile(const molData& record, const GomEntry& module) {
  if (!module.kinds.Has(Kind::Molecule) && !record.cell) {
    throw Error{"Not possible: GOM wants crystal or box definition,\nbut the molecule doesn't have one..."};
  }
  std::span<const std::string> lines = module.lines;
  std::pair steps{record.stepCount, record.stepCount};
  if (!lines.empty() && lines.front().starts_with("m(")) {
    steps = StepRange(lines.front(), record.stepCount);
    lines = lines.subspan(std::min<std::size_t>(2, lines.size()));  // the line after the range is passed over too
  }
  try {
    GomExpander expander;
    ForEachStep(record, steps.first, steps.second, [&](const molData& step) { expander.ExpandStep(step, lines); });
    return expander.TakeText();
  } catch (const std::bad_alloc&) {
    // The text and, for a crystal, the images its cell shows grow with the atoms: what ran out is named by them.
    throw Error{Sprintf("Writing %zu atoms through the output module \"%s\" needs more memory than there is.",
                        record.atoms.size(), module.title)};
  }
}

}  // namespace osprey
