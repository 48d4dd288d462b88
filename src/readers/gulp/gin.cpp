// GULP input files: the first line holds the keywords; then options, each the first word of a line and known by its
// first four letters in any case. Read here: "cell", "fractional"/"cartesian" blocks, "space", "origin" and the
// charges of "species". Lines from "title" to "end" are text.
#include <map>

#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "geometry/crystal.h"
#include "readers/gulp/gulp.h"

namespace osprey {
namespace {

std::string OptionOf(std::string_view line) {
  const std::vector<std::string_view> words = SplitWords(StripComment(line, "#"));
  return words.empty() ? std::string{} : ToLower(words[0].substr(0, 4));
}

// Options that a line of numbers follows on the same line, and that an atom block must not take for an atom.
bool IsOptionWithNumbers(std::string_view option) {
  static constexpr std::string_view kOptions[] = {"supe", "orig", "shif", "size", "cell", "spac", "pres", "temp"};
  return std::ranges::find(kOptions, option) != std::end(kOptions);
}

// The words after the option, or else those of the next line.
std::string ValueText(ReaderContext& context, std::string_view line, std::string_view what) {
  const std::string_view rest = Trim(Tokens{StripComment(line, "#")}.Skip().Rest());
  if (!rest.empty()) return std::string{rest};
  return std::string{Trim(StripComment(context.lines.RequireFilledLine(what), "#"))};
}

struct GinReader {
  ReaderContext& context;
  std::optional<CellConstants> constants;
  std::string spaceText;
  int origin = 1;
  bool fractional = true;
  std::vector<GulpSite> sites;
  std::map<std::pair<std::string, AtomKind>, double> speciesCharges;

  void ReadCell(std::string_view line) {
    const std::string text = ValueText(context, line, "the cell constants");
    const std::vector<double> numbers = Tokens{text}.RemainingDoubles();
    if (numbers.size() < 6) throw Error{Sprintf("A GULP cell needs six constants: \"%s\"", text)};
    constants = CellConstants{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
  }

  void ReadSites(std::string_view line) {
    fractional = OptionOf(line) == "frac";
    while (context.lines.ReadNextLine()) {
      const std::string_view next = context.lines.Line();
      if (IsBlank(StripComment(next, "#"))) continue;
      const std::optional<GulpSite> site = ScanGulpSite(next);
      if (!site || IsOptionWithNumbers(OptionOf(next))) {
        context.lines.Unread();
        return;
      }
      sites.push_back(*site);
    }
  }

  // "label [core|shel] charge" lines, as many as there are.
  void ReadSpecies() {
    while (context.lines.ReadNextLine()) {
      const std::vector<std::string_view> words = SplitWords(StripComment(context.lines.Line(), "#"));
      if (words.empty()) continue;
      const bool hasKind = words.size() == 3;
      const std::optional<double> charge = ParseDouble(words.back());
      if (words.size() < 2 || words.size() > 3 || !charge || !IsLetter(words[0].front())) {
        context.lines.Unread();
        return;
      }
      const bool isShell = hasKind && StartsWithIgnoringCase(words[1], "s");
      speciesCharges[{std::string{words[0]}, isShell ? AtomKind::Shell : AtomKind::Core}] = *charge;
    }
  }

  void SkipTitle() {
    while (context.lines.ReadNextLine()) {
      if (OptionOf(context.lines.Line()) == "end") return;
    }
  }

  void Examine(std::string_view line) {
    const std::string option = OptionOf(line);
    if (option == "titl") {
      SkipTitle();
    } else if (option == "cell") {
      if (!sites.empty() && constants) Complete(true);
      ReadCell(line);
    } else if (option == "vect") {
      throw Error{"A GULP cell given as \"vectors\" is not read: give it as \"cell\" constants."};
    } else if (option == "frac" || option == "cart") {
      if (!sites.empty()) Complete(true);
      ReadSites(line);
    } else if (option == "spac") {
      spaceText = ValueText(context, line, "the space group");
    } else if (option == "orig") {
      origin = ParseInt(Tokens{line}.Skip().Next()).value_or(1);
    } else if (option == "spec") {
      ReadSpecies();
    }
  }

  std::optional<CellRecord> Cell() const {
    if (!constants) return std::nullopt;
    CellRecord cell{*constants};
    if (spaceText.empty()) return cell;
    std::optional<SpaceGroupSetting> setting = ParseSpaceGroupText(spaceText);
    if (!setting) throw Error{Sprintf("The space group \"%s\" is not known.", spaceText)};
    // GULP takes the first origin unless "origin 2" says otherwise.
    if (HasTwoOrigins(*setting)) setting->originChoice = origin;
    ApplySpaceGroupSetting(cell, *setting);
    DetectRhombohedralAxes(cell);
    cell.symbolText = spaceText;
    return cell;
  }

  void Complete(bool another) {
    if (sites.empty()) throw Error{"The GULP input gives no atoms."};
    GulpConfiguration configuration{Cell(), fractional, sites};
    if (!configuration.cell && fractional) throw Error{"The GULP input gives fractional coordinates without a cell."};
    for (GulpSite& site : configuration.sites) {
      const auto found = speciesCharges.find({site.label, site.kind});
      if (!site.charge && found != speciesCharges.end()) site.charge = found->second;
    }
    CompleteGulpRecord(context, configuration);
    if (configuration.cell)
      context.AddInfo(Sprintf("Spcgrp %s", std::string{GetSpaceGroupInfo(configuration.cell->setting.number).symbol}));
    sites.clear();
    constants.reset();
    spaceText.clear();
    origin = 1;
    if (another) context.BeginNextStructure();
  }
};

}  // namespace

void ReadGinFile(ReaderContext& context) {
  context.lines.RequireFilledLine("the keyword line");  // the keywords: nothing here reads them
  GinReader reader{context};
  while (context.lines.ReadNextLine()) reader.Examine(context.lines.Line());
  reader.Complete(false);
}

}  // namespace osprey
