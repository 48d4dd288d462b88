// GULP output files. Each configuration's input section gives the atom count, the space group, the cell and the
// asymmetric unit (with charges and occupancies); its output section may give final coordinates and a final cell.
// The inputs of all configurations come first, then the outputs; each configuration becomes one structure. The
// banner's keywords are kept as the records' GulpJob.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "geometry/crystal.h"
#include "readers/gulp/gulp.h"
#include "readers/gulp/gulp_job.h"

namespace osprey {
namespace {

struct OutputConfiguration {
  std::optional<int> totalCount;
  std::string spaceText;
  std::optional<CellConstants> constants;
  // Of the last lattice vectors, which have six decimals to the constants' four.
  std::optional<CellConstants> ofVectors;
  std::vector<GulpSite> sites;
  bool fractional = true;
  // Of a molecule, the final geometries before the last, each a step before it.
  std::vector<std::vector<GulpSite>> earlierFinals;
  // Of a crystal, the input's sites while its final coordinates wait for the final cell that goes with them.
  std::optional<std::vector<GulpSite>> inputSites;
  bool inputFractional = true;
  bool finalCellBegun = false;  // its heading was read
  bool finalCellTaken = false;
  // The line of "Final energy =", after which an optimisation prints its final coordinates, until their heading.
  std::optional<std::int64_t> finalCoordinatesDue;
};

constexpr std::string_view kFinalCoordinatesLost =
    "The final coordinates after the final energy have lost their heading (\"Final fractional coordinates of atoms\" "
    "or the like) and are left out, with the final cell; the input's geometry is shown.";

// "a =  4.2120    alpha =  90.0000", "a   4.212000 Angstrom ..." or "alpha=  90.000000  beta=  90.000000 ...": each
// name followed by its value. A centred cell's input section gives the primitive constants and then the full ones on
// one line ("a = 5.1295 alpha = 55.2915   a = 4.7602 alpha = 90.0000"): the last value of a name on a line counts.
// Gives the word after a name that is meant as its value but does not read.
std::optional<std::string_view> ReadConstantsLine(std::string_view line, CellConstants& constants, unsigned& found) {
  const std::vector<std::string_view> words = SplitWords(line, "=");
  const std::pair<std::string_view, double*> names[] = {{"a", &constants.a},       {"b", &constants.b},
                                                        {"c", &constants.c},       {"alpha", &constants.alpha},
                                                        {"beta", &constants.beta}, {"gamma", &constants.gamma}};
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    for (std::size_t k = 0; k < std::size(names); ++k) {
      if (words[i] != names[k].first) continue;
      const std::optional<double> number = ParseDouble(words[i + 1]);
      if (!number && std::string_view{"+-.*0123456789"}.find(words[i + 1].front()) != std::string_view::npos)
        return words[i + 1];
      if (!number) continue;
      *names[k].second = *number;
      found |= 1u << k;
    }
  }
  return std::nullopt;
}

// The six constants from the lines after a heading; nothing when they are not all there, or when the file ends
// before them or inside their last line, whose value may be cut short.
std::optional<CellConstants> ReadConstants(TextFileReader& lines) {
  constexpr unsigned kAllSix = 0b111111;
  CellConstants constants;
  unsigned found = 0;
  for (int i = 0; i < 12 && found != kAllSix && lines.ReadNextLine(); ++i) {
    if (const auto garbled = ReadConstantsLine(lines.Line(), constants, found))
      lines.Fail(NumberRefusal("The cell constant", *garbled));
  }
  if (found != kAllSix || !lines.LineIsComplete()) return std::nullopt;
  return constants;
}

// "No. label kind x y z radius", each number whole.
bool IsFinalRow(std::string_view line) {
  const std::vector<std::string_view> words = SplitWords(line);
  const auto isNumber = [](std::string_view word) { return ParseDouble(word).has_value(); };
  return words.size() == 7 && std::ranges::all_of(std::span{words}.subspan(3), isNumber);
}

// The rows of a table between dashed lines: "No. label kind x y z ...". With `columnsAfter`, the columns after the
// coordinates are charge and occupancy; a final table has other columns there, which are not read. Nothing when the
// file ends inside the table: its rows so far are no whole table.
std::optional<std::vector<GulpSite>> ReadTable(ReaderContext& context, bool columnsAfter) {
  TextFileReader& lines = context.lines;
  int dashes = 0;
  std::vector<GulpSite> sites;
  while (dashes < 3 && lines.ReadNextLine()) {
    const std::string_view line = Trim(lines.Line());
    if (line.starts_with("----")) {
      ++dashes;
      continue;
    }
    if (dashes < 2 || line.empty()) continue;
    // Without its number the label would be taken for it, and the core/shell word for the label.
    std::optional<GulpSite> site = ScanGulpSite(Tokens{line}.Skip().Rest());
    if (!Tokens{line}.TryInt()) site.reset();
    const bool isWhole = columnsAfter ? site && site->hasOccupancy && site->garbled.empty() : IsFinalRow(line);
    if (!site || !isWhole) {
      // The file's last line is a row cut short: the table is cut, not garbled.
      const std::string text{line};
      const TextFileReader::Position place = lines.Tell();
      bool isLast = true;
      while (isLast && lines.ReadNextLine()) isLast = IsBlank(lines.Line());
      if (isLast) return std::nullopt;
      lines.Seek(place);
      lines.Fail(Sprintf("An atom line of the GULP output is not understood: \"%s\"", ToUtf8(text)));
    }
    if (!columnsAfter) {
      site->charge.reset();
      site->occupancy = 1;
    }
    sites.push_back(*site);
  }
  if (dashes < 3) return std::nullopt;
  return sites;
}

// The three rows after "Cartesian lattice vectors (Angstroms) :"; nothing when the file ends before them. A row that
// does not read whole, or a fourth, is refused: the cell would be taken from the constants, with fewer decimals.
std::optional<Matrix3> ReadVectors(TextFileReader& lines) {
  Matrix3 vectors;
  int row = 0;
  for (int i = 0; i < 6 && row < 3 && lines.ReadNextLine(); ++i) {
    if (IsBlank(lines.Line())) continue;
    LineNumbers numbers{lines};
    vectors[row++] = numbers.Vector("A lattice vector");
    numbers.End();
  }
  if (row < 3) return std::nullopt;
  if (lines.ReadNextLine()) {
    const std::vector<std::string_view> words = SplitWords(lines.Line());
    if (words.size() == 3 && std::ranges::all_of(words, [](std::string_view word) { return ParseDouble(word).has_value(); }))
      lines.Fail("The lattice has a fourth vector");
    lines.Unread();
  }
  return vectors;
}

// Whether two readings of one cell agree to the four decimals that the constants are printed with.
bool SameCell(const CellConstants& first, const CellConstants& second) {
  const double pairs[][2] = {{first.a, second.a},         {first.b, second.b},       {first.c, second.c},
                             {first.alpha, second.alpha}, {first.beta, second.beta}, {first.gamma, second.gamma}};
  return std::ranges::all_of(pairs, [](const auto& pair) { return std::abs(pair[0] - pair[1]) < 1.5e-4; });
}

// The configuration's number in "*  Input for Configuration =   1   *", of the line read last.
int NumberAfter(const TextFileReader& lines, std::string_view marker) {
  LineNumbers row{lines, After(lines.Line(), marker), "="};
  return row.Int("The number of the configuration");
}

class OutputReader {
 public:
  explicit OutputReader(ReaderContext& context) : context_{context} {}

  void Examine(std::string_view line) {
    // Rows of three numbers, one under the other, up to this line: the cell's vectors, if their heading was lost.
    const int rowsAbove = std::exchange(vectorRows_, 0);
    if (const std::vector<std::string_view> words = SplitWords(line);
        words.size() == 3 &&
        std::ranges::all_of(words, [](std::string_view word) { return ParseDouble(word).has_value(); }))
      vectorRows_ = rowsAbove + 1;
    if (IsBlank(line)) vectorRows_ = rowsAbove;
    // Any table of final coordinates, read below or not, such as those of a defect's regions. A crystal's Cartesian
    // table comes after its fractional one, which it does not stand for.
    if (current_ && Trim(line).starts_with("Final") && Contains(line, "coordinates") &&
        !(current_->fractional && Contains(line, "Final Cartesian coordinates")))
      current_->finalCoordinatesDue.reset();
    if (!keywordsDone_ && !current_ && IsKeywordLine(line)) {
      if (!job_.keywords.empty()) job_.keywords += ' ';
      job_.keywords += Tokens{Trim(line).substr(1)}.Next();
    } else if (!job_.keywords.empty() && Trim(line).starts_with("*****")) {
      keywordsDone_ = true;  // the title box follows, whose lines may look the same
    } else if (Contains(line, "Input for Configuration =")) {
      current_ = &configurations_[NumberAfter(context_.lines, "Configuration")];
    } else if (Contains(line, "Output for configuration")) {
      current_ = &configurations_[NumberAfter(context_.lines, "configuration")];
    } else if (!current_) {
      return;
    } else if (Trim(line).starts_with("Final energy =")) {
      current_->finalCoordinatesDue = context_.lines.GetLineNumber();
    } else if (Contains(line, "Total number atoms/shells =")) {
      current_->totalCount = RequireInt(context_.lines, SplitWords(line).back(), "The number of atoms and shells");
    } else if (Contains(line, "Space group") && Contains(line, ":")) {
      current_->spaceText = std::string{Trim(After(line, ":"))};
    } else if (Contains(line, "Cartesian lattice vectors (Angstroms)")) {
      const std::optional<Matrix3> vectors = ReadVectors(context_.lines);
      current_->ofVectors = vectors ? std::optional{ConstantsOfVectors(*vectors)} : std::nullopt;
    } else if (Contains(line, "Full cell parameters") || Contains(line, "Cell parameters (Angstroms/Degrees)")) {
      // The vectors come right above: without their heading their rows are passed over, and the cell would be taken
      // to the parameters' fewer decimals.
      if (rowsAbove >= 3 && !current_->ofVectors)
        context_.Note(
            "The cell's vectors have lost their heading (\"Cartesian lattice vectors\") and are left out; "
            "the cell is taken from its parameters.",
            context_.lines.GetLineNumber());
      if (const auto constants = ReadConstants(context_.lines)) current_->constants = constants;
      // The vectors before the constants are the same cell with two more decimals, unless they are those of the
      // primitive cell of a centred one.
      const std::optional<CellConstants>& ofVectors = current_->ofVectors;
      if (current_->constants && ofVectors && !IsCentred() && SameCell(*ofVectors, *current_->constants))
        current_->constants = ofVectors;
      current_->ofVectors.reset();
    } else if (Contains(line, "Final cell parameters") || Contains(line, "Non-primitive lattice parameters")) {
      ReadFinalCell(line);
    } else if (Contains(line, "Fractional coordinates of asymmetric unit")) {
      current_->sites = RequireTable(true);
      current_->fractional = true;
    } else if (Contains(line, "Cartesian coordinates of cluster")) {
      current_->sites = RequireTable(true);
      current_->fractional = false;
    } else if (Contains(line, "Final fractional coordinates of atoms") ||
               Contains(line, "Final asymmetric unit coordinates") ||
               Contains(line, "Final cartesian coordinates of atoms")) {
      std::optional<std::vector<GulpSite>> finals = ReadTable(context_, false);
      // Cut inside, the geometries read before it are shown: the input's, or a cluster's earlier final ones.
      if (!finals && current_->sites.empty()) context_.lines.Fail(kEndsInsideTable);
      if (!finals) return context_.NoteCutOff("a table of final coordinates");
      TakeFinal(std::move(*finals), !Contains(line, "cartesian"));
    }
  }

  // For a run that did not reach its closing line.
  void NoteCutOff() {
    if (context_.IsCutOffNoted()) return;
    bool cellLost = false, cellNotReached = false;
    for (auto& [number, configuration] : configurations_) {
      if (!configuration.inputSites || configuration.finalCellTaken) continue;
      if (configuration.finalCellBegun) ShowInputGeometry(configuration);
      (configuration.finalCellBegun ? cellLost : cellNotReached) = true;
    }
    if (cellLost) {
      context_.Note(
          "The file ends inside the final cell, which is left out with the final coordinates; "
          "the input's geometry is shown.");
    } else if (cellNotReached) {
      // A run at constant volume prints no final cell; one at constant pressure prints it after the coordinates.
      context_.Note(
          "The file ends inside the rest of the output, which is left out; the final coordinates "
          "are shown in the input's cell.");
    } else if (std::ranges::any_of(configurations_, [](const auto& entry) { return !entry.second.sites.empty(); })) {
      context_.NoteCutOff("the rest of the output");
    }
  }

  // `ended`: the run reached its closing line; a file cut before the final coordinates has said so.
  void Finish(bool ended) {
    job_.type = GulpJobTypeOfKeywords(job_.keywords);
    bool first = true;
    for (auto& [number, configuration] : configurations_) {
      if (configuration.sites.empty()) continue;
      if (ended && configuration.finalCoordinatesDue)
        context_.NoteOnce(kFinalCoordinatesLost, *configuration.finalCoordinatesDue);
      if (configuration.inputSites && configuration.finalCellBegun && !configuration.finalCellTaken) {
        ShowInputGeometry(configuration);
        context_.Note(
            "The final cell does not read whole and is left out with the final coordinates; "
            "the input's geometry is shown.");
      }
      if (!first) context_.BeginNextStructure();
      first = false;
      Complete(configuration);
      context_.record.source.inputSettings = job_;
    }
    if (first) throw Error{"The GULP output lists no atoms."};
  }

 private:
  // The banner explains each keyword of the run: "*  optimise     - perform optimisation run    *".
  static bool IsKeywordLine(std::string_view line) {
    line = Trim(line);
    if (!line.starts_with("*  ") || !line.ends_with('*')) return false;
    const std::vector<std::string_view> words = SplitWords(line.substr(1, line.size() - 2));
    return words.size() >= 2 && words[1] == "-";
  }

  static bool IsCentred(std::string_view spaceText) {
    const std::optional<SpaceGroupSetting> setting = ParseSpaceGroupText(spaceText);
    return setting && !CentringTranslations(*setting).empty();
  }
  bool IsCentred() const { return IsCentred(current_->spaceText); }

  static constexpr const char* kEndsInsideTable = "The GULP output ends inside a table of atoms.";

  std::vector<GulpSite> RequireTable(bool columnsAfter) {
    std::optional<std::vector<GulpSite>> sites = ReadTable(context_, columnsAfter);
    if (!sites) context_.lines.Fail(kEndsInsideTable);
    return std::move(*sites);
  }

  // The final coordinates are fractions of the final cell: without it, the input's geometry is the last whole one.
  static void ShowInputGeometry(OutputConfiguration& configuration) {
    configuration.sites = std::move(*configuration.inputSites);
    configuration.fractional = configuration.inputFractional;
    configuration.inputSites.reset();
  }

  // The final cell follows the final coordinates: after coordinates that lost their heading it is not taken, as it
  // would show the input's coordinates in it.
  void ReadFinalCell(std::string_view line) {
    if (current_->finalCoordinatesDue) {
      context_.NoteOnce(kFinalCoordinatesLost, *current_->finalCoordinatesDue);
      return;
    }
    if (Contains(line, "Non-primitive lattice parameters")) {
      if (const auto constants = ReadConstants(context_.lines)) TakeFinalCell(*constants);
      return;
    }
    // For a centred cell GULP prints the primitive one here, and the full one under "Non-primitive lattice
    // parameters", which follows.
    current_->finalCellBegun = true;
    const std::optional<CellConstants> constants = ReadConstants(context_.lines);
    if (constants && !IsCentred()) TakeFinalCell(*constants);
  }

  void TakeFinalCell(const CellConstants& constants) {
    current_->constants = constants;
    current_->finalCellTaken = true;
  }

  // Final positions keep the charges and occupancies of the input's sites, line by line.
  void TakeFinal(std::vector<GulpSite> finals, bool fractional) {
    if (finals.size() != current_->sites.size()) {
      // The structure shown is then the input's, which is no result: said, not only noted.
      const std::string note = Sprintf("The final coordinates hold %zu sites for the input's %zu and are not shown; "
                                       "the input's geometry is.",
                                       finals.size(), current_->sites.size());
      context_.Note(note);
      return;
    }
    for (std::size_t i = 0; i < finals.size(); ++i) {
      finals[i].charge = current_->sites[i].charge;
      finals[i].occupancy = current_->sites[i].occupancy;
    }
    // A molecule's final tables are steps of one run; a crystal's last one replaces the sites.
    if (!fractional && !current_->fractional && finalTaken_.contains(current_))
      current_->earlierFinals.push_back(current_->sites);
    finalTaken_.insert(current_);
    if (fractional && !current_->inputSites) {
      current_->inputSites = current_->sites;
      current_->inputFractional = current_->fractional;
    }
    current_->sites = std::move(finals);
    current_->fractional = fractional;
  }

  void Complete(const OutputConfiguration& configuration) {
    GulpConfiguration completed{std::nullopt, configuration.fractional, configuration.sites, configuration.totalCount};
    // Lattice vectors that no constants follow give the cell on their own, unless they are a centred cell's primitive
    // ones.
    const std::optional<CellConstants> constants = configuration.constants ? configuration.constants
                                                   : configuration.ofVectors && !IsCentred(configuration.spaceText)
                                                       ? configuration.ofVectors
                                                       : std::nullopt;
    if (constants) {
      CellRecord cell{*constants};
      if (!configuration.spaceText.empty()) {
        const std::optional<SpaceGroupSetting> setting = ParseSpaceGroupText(configuration.spaceText);
        if (!setting) throw Error{Sprintf("The space group \"%s\" is not known.", configuration.spaceText)};
        SpaceGroupSetting chosen = *setting;
        if (HasTwoOrigins(chosen)) chosen.originChoice = 1;
        ApplySpaceGroupSetting(cell, chosen);
        DetectRhombohedralAxes(cell);
        cell.symbolText = configuration.spaceText;
      }
      completed.cell = cell;
    } else if (configuration.fractional) {
      throw Error{"The GULP output gives fractional coordinates without a cell."};
    }
    if (!configuration.earlierFinals.empty() && !completed.cell) {
      // The first final geometry is step 1, the last the last step; the charges are those of the input.
      completed.sites = configuration.earlierFinals.front();
      CompleteGulpRecord(context_, completed);
      molData& record = context_.record;
      for (const std::vector<GulpSite>* final : LaterFinals(configuration)) {
        record.AddStep();
        for (std::size_t i = 0; i < final->size(); ++i) {
          AtomRecord& atom = record.atoms[i];
          atom.SetPosition(record.Frame(), (*final)[i].position);
          // A shell stays hidden as in the first step.
          atom.SwitchFrameFlags(AtomFlag::Shown, record.Frame(), atom.HasFrameFlags(AtomFlag::Shown, 0));
          if ((*final)[i].charge) atom.SetCharge(record.Frame(), *(*final)[i].charge);
        }
      }
      return;
    }
    if (!CompleteGulpRecord(context_, completed)) {
      context_.Note("Only the asymmetric unit is shown: its expansion does not give the atom count.");
    } else if (completed.cell) {
      context_.AddInfo(Sprintf("Spcgrp %s", std::string{GetSpaceGroupInfo(completed.cell->setting.number).symbol}));
    }
  }

  // The final geometries of a molecule after its first: the earlier ones but the first, then the last.
  static std::vector<const std::vector<GulpSite>*> LaterFinals(const OutputConfiguration& configuration) {
    std::vector<const std::vector<GulpSite>*> later;
    for (std::size_t i = 1; i < configuration.earlierFinals.size(); ++i)
      later.push_back(&configuration.earlierFinals[i]);
    later.push_back(&configuration.sites);
    return later;
  }

  int vectorRows_ = 0;  // rows of three numbers, blank lines aside, up to the line read last
  ReaderContext& context_;
  std::map<int, OutputConfiguration> configurations_;
  std::set<const OutputConfiguration*> finalTaken_;  // whose sites are a final table
  bool keywordsDone_ = false;
  GulpJob job_;  // the keywords of the run; an output gives no library or output lines
  OutputConfiguration* current_ = nullptr;
};

}  // namespace

void ReadGulpOutput(ReaderContext& context) {
  OutputReader reader{context};
  // A run ends with "Job Finished at 17:15.50 18th April 2013", or stops on an error ("!! ERROR : ..."). Cut before,
  // it may lack its final coordinates and cell.
  bool ended = false;
  while (context.lines.ReadNextLine()) {
    const std::string_view line = context.lines.Line();
    ended |= Contains(line, "Job Finished at") || Trim(line).starts_with("!! ERROR");
    reader.Examine(line);
  }
  if (!ended) reader.NoteCutOff();
  reader.Finish(ended);
}

}  // namespace osprey
