// GULP input files: the first line holds the keywords; then options, each the first word of a line and known by its
// first four letters in any case. Read here: "cell", "fractional"/"cartesian" blocks, "space", "origin", "species",
// "library" and "output". Lines from "title" to "end" are text. What is not structure is kept as the record's GulpJob.
#include <map>
#include <ranges>
#include <utility>

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "geometry/crystal.h"
#include "preferences/elements.h"
#include "readers/gulp/gulp.h"
#include "readers/gulp/gulp_job.h"
#include "readers/periodic/input_syntax.h"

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
  struct Connect {
    int first, second;  // from 1, in the order of the atom lines
    BondType type;
  };
  std::vector<Connect> connects;
  GulpJob job;
  bool secondBlockNoted = false;
  bool justAfterSites = false;  // the line examined follows the atoms of the first coordinate block
  bool justAfterKeywords = true;  // no line but the keyword line has been examined

  // "connect i j [single|resonant|...] [cell offsets]"
  void ReadConnect(std::string_view line) {
    Tokens words{StripComment(line, "#")};
    words.Skip();
    const std::optional<int> first = words.TryInt(), second = words.TryInt();
    if (!first || !second) throw Error{Sprintf("A connect line needs two atom numbers: \"%s\"", std::string{line})};
    const std::string_view word = words.Next();
    const BondType type = StartsWithIgnoringCase(word, "reso") ? BondType::Conjugated : BondType::Single;
    connects.push_back({*first, *second, type});
  }

  // A molecule's bonds join the atoms as listed; an atom number without an atom drops its bond, with one warning.
  void AddConnects() {
    if (connects.empty()) return;
    molData& record = context.record;
    int dropped = 0;
    for (const Connect& connect : connects) {
      const auto valid = [&](int number) { return number >= 1 && number <= std::ssize(record.atoms); };
      if (record.cell || !valid(connect.first) || !valid(connect.second) || connect.first == connect.second) {
        ++dropped;
        continue;
      }
      BondRecord bond;
      bond.atom1 = record.atoms[connect.first - 1].id;
      bond.atom2 = record.atoms[connect.second - 1].id;
      bond.type = connect.type;
      record.CurrentStep().bonds.push_back(bond);
    }
    if (!record.CurrentStep().bonds.empty()) record.CurrentStep().bondsSetByHand = true;
    if (dropped > 0)
      context.Note(
          Sprintf("%d connect lines of the GULP input are not read: their atoms are missing, or the structure is "
                  "periodic.",
                  dropped));
    connects.clear();
  }

  void ReadCell(std::string_view line) {
    const std::string text = ValueText(context, line, "the cell constants");
    const std::vector<double> numbers = LineNumbers{context.lines, text, {}}.Rest("The cell constant");
    if (numbers.size() < 6) context.lines.Fail(Sprintf("A GULP cell needs six constants: \"%s\"", text));
    // Six constants, and six flags of 0 or 1 when they are given: with a constant lost a flag would be gamma.
    const bool flagsFit = numbers.size() == 6 ||
                          (numbers.size() == 12 && std::all_of(numbers.begin() + 6, numbers.end(),
                                                               [](double flag) { return flag == 0 || flag == 1; }));
    if (!flagsFit)
      context.lines.Fail(Sprintf("A GULP cell is six constants and perhaps six flags of 0 or 1: \"%s\"", text));
    constants = CellConstants{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
  }

  std::vector<GulpSite> ReadSites() {
    std::vector<GulpSite> sites;
    while (context.lines.ReadNextLine()) {
      const std::string_view next = context.lines.Line();
      if (IsBlank(StripComment(next, "#"))) continue;
      const std::optional<GulpSite> site = ScanGulpSite(next);
      if (!site && IsMeantAsGulpSite(next))
        throw Error{Sprintf("An atom line of the GULP input is not understood: \"%s\"", std::string{Trim(next)})};
      if (!site || IsOptionWithNumbers(OptionOf(next))) {
        context.lines.Unread();
        break;
      }
      // Taken for no charge, a garbled one would give the atom its species' charge, or none, without a word.
      if (!site->garbled.empty())
        throw Error{Sprintf("An atom line of the GULP input holds \"%s\" where a number belongs: \"%s\"", site->garbled,
                            std::string{Trim(next)})};
      sites.push_back(*site);
    }
    return sites;
  }

  // "label [core|shel] charge" lines, as many as there are.
  void ReadSpecies() {
    while (context.lines.ReadNextLine()) {
      const std::vector<std::string_view> words = SplitWords(StripComment(context.lines.Line(), "#"));
      if (words.empty()) continue;
      const bool hasKind = words.size() == 3;
      const std::optional<double> charge = ParseDouble(words.back());
      if (words.size() < 2 || words.size() > 3 || !charge || !IsLetter(words[0].front())) {
        // A label with its core/shell word, or an element's label with something like a number, is a species line
        // whose charge is missing or garbled; taken for the end of the block it would lose the species after it.
        const bool meant = words.size() <= 3 && words.size() >= 2 && IsLetter(words[0].front()) &&
                           (GulpKindOfWord(words[1]) ||
                            (ElementIndexOfSymbol(words[0]) &&
                             std::string_view{"+-.0123456789"}.find(words[1].front()) != std::string_view::npos));
        if (meant)
          throw Error{Sprintf("A species line of the GULP input has no charge that can be read: \"%s\"",
                              std::string{Trim(context.lines.Line())})};
        context.lines.Unread();
        return;
      }
      const bool isShell = hasKind && StartsWithIgnoringCase(words[1], "s");
      const AtomKind kind = isShell ? AtomKind::Shell : AtomKind::Core;
      speciesCharges[{std::string{words[0]}, kind}] = *charge;
      job.species.push_back({std::string{words[0]}, kind, *charge});
    }
  }

  // "fractional 8" or "species 4": GULP lets an input count the lines of its block, or not. A line of a counted block
  // lost or given twice would make another structure.
  void RequireCount(std::string_view line, std::int64_t heading, std::size_t found, std::string_view what) const {
    const std::vector<std::string_view> words = SplitWords(StripComment(line, "#"));
    // Other words may follow the option ("cartesian bohr"), but one that begins as a number is its count.
    if (words.size() >= 2 && std::string_view{"+-.0123456789"}.find(words[1].front()) != std::string_view::npos &&
        !ParseInt(words[1]))
      throw Error{context.PlaceOfLine(heading), NumberRefusal("The count of the block", words[1], true)};
    const std::optional<int> count = words.size() == 2 ? ParseInt(words[1]) : std::nullopt;
    if (count && !std::cmp_equal(*count, found))
      throw Error{context.PlaceOfLine(heading),
                  Sprintf("The block counts %d %s lines, but %d follow", *count, what, found)};
  }

  void SkipTitle() {
    while (context.lines.ReadNextLine()) {
      if (OptionOf(context.lines.Line()) == "end") return;
    }
  }

  void Examine(std::string_view line) {
    if (IsBlank(StripComment(line, "#"))) return;
    const bool afterSites = std::exchange(justAfterSites, false);
    // Options follow the keyword line; a line of numbers alone there is one whose option, such as "cell", was lost
    // (or the keyword line itself, when an option was taken for it).
    if (std::exchange(justAfterKeywords, false) && IsNumbersAlone(line))
      throw Error{Sprintf("The numbers \"%s\" follow the keyword line without an option before them",
                          ToUtf8(Trim(StripComment(line, "#"))))};
    const std::string option = OptionOf(line);
    if (option == "titl") {
      SkipTitle();
    } else if (option == "cell") {
      if (!sites.empty() && constants) Complete(true);
      ReadCell(line);
    } else if (option == "vect") {
      throw Error{"A GULP cell given as \"vectors\" is not read: give it as \"cell\" constants."};
    } else if (option == "frac" || option == "cart") {
      // A new block after a molecule's atoms starts another configuration; under one cell only the first block is
      // read.
      if (!sites.empty() && constants) {
        ReadSites();
        if (!secondBlockNoted) context.AddInfo("A second block of coordinates under one cell is not read.");
        secondBlockNoted = true;
        return;
      }
      if (!sites.empty()) Complete(true);
      fractional = option == "frac";
      const std::int64_t heading = context.lines.GetLineNumber();
      sites = ReadSites();
      RequireCount(line, heading, sites.size(), "atom");
      justAfterSites = true;
    } else if (option == "spac") {
      spaceText = ValueText(context, line, "the space group");
    } else if (option == "orig") {
      const std::string_view word = Tokens{StripComment(line, "#")}.Skip().Next();
      const std::optional<int> number = ParseInt(word);
      if (!word.empty() && !number) throw Error{Sprintf("The origin \"%s\" is not a whole number", ToUtf8(word))};
      origin = number.value_or(1);
    } else if (option == "spec") {
      const std::int64_t heading = context.lines.GetLineNumber();
      const std::size_t before = job.species.size();
      ReadSpecies();
      RequireCount(line, heading, job.species.size() - before, "species");
    } else if (option == "conn") {
      ReadConnect(line);
    } else if (option == "outp") {
      job.outputLines += std::string{Trim(line)} + "\n";
    } else if (option == "libr") {
      job.library = std::string{Trim(Tokens{StripComment(line, "#")}.Skip().Rest())};
    } else if (constants && spaceText.empty() && IsSpaceGroupSymbol(line)) {
      // The symbol under "space", which is lost: the crystal would be taken for P 1, with only its asymmetric unit.
      throw Error{Sprintf("The space group \"%s\" stands without \"space\" before it", ToUtf8(Trim(line)))};
    } else if (constants && spaceText.empty() && afterSites && IsGroupNumber(line)) {
      // The same for a group's number alone on the line after the atoms, where no option takes a number.
      throw Error{Sprintf("The space group \"%s\" stands without \"space\" before it", ToUtf8(Trim(line)))};
    }
  }

  static bool IsNumbersAlone(std::string_view line) {
    const std::vector<std::string_view> words = SplitWords(StripComment(line, "#"));
    return !words.empty() &&
           std::ranges::all_of(words, [](std::string_view word) { return ParseDouble(word).has_value(); });
  }

  static bool IsGroupNumber(std::string_view line) {
    const std::optional<int> number = ParseInt(Trim(StripComment(line, "#")));
    return number && *number >= 1 && *number <= 230;
  }

  // "P N M A", "p 21/c" or "F M -3 M": a line of a symbol's words alone, no option, no number of a potential.
  static bool IsSpaceGroupSymbol(std::string_view line) {
    const std::string_view text = Trim(StripComment(line, "#"));
    if (text.empty() || std::string_view{"PABCFIRpabcfir"}.find(text.front()) == std::string_view::npos ||
        text.find('.') != std::string_view::npos)
      return false;
    return ParseSpaceGroupText(text).has_value();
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
    AddConnects();
    context.record.source.inputSettings = job;
    if (configuration.cell)
      context.AddInfo(Sprintf("Spcgrp %s", std::string{GetSpaceGroupInfo(configuration.cell->setting.number).symbol}));
    sites.clear();
    constants.reset();
    spaceText.clear();
    origin = 1;
    secondBlockNoted = false;
    if (another) context.BeginNextStructure();
  }
};

}  // namespace

GulpJobType GulpJobTypeOfKeywords(std::string_view keywords) {
  const std::vector<std::string_view> words = SplitWords(keywords);
  const auto has = [&](std::string_view keyword) {
    return std::ranges::any_of(words, [&](std::string_view word) { return StartsWithIgnoringCase(word, keyword); });
  };
  // GULP itself computes a single point when no run keyword is given, so such an input is not turned into an
  // optimisation when it is written again.
  return has("opti") ? GulpJobType::Optimization
         : has("md") ? GulpJobType::MolecularDynamics
                     : GulpJobType::SinglePoint;
}

void ReadGinFile(ReaderContext& context) {
  GinReader reader{context};
  // The first line that is not only a comment.
  while (reader.job.keywords.empty())
    reader.job.keywords = Trim(StripComment(context.lines.RequireFilledLine("the keyword line"), "#"));
  reader.job.type = GulpJobTypeOfKeywords(reader.job.keywords);
  NamingTheLine(context.lines, [&] {
    while (context.lines.ReadNextLine()) reader.Examine(context.lines.Line());
  });
  reader.Complete(false);
}

}  // namespace osprey
