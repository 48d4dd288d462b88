#include "interfaces/lobster/results.h"

#include <algorithm>
#include <system_error>

#include "base/error.h"
#include "base/line_numbers.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/text_file_reader.h"

namespace osprey {
namespace {

// The description of a header line: the words from "for" on ("for spin 1"), joined by single blanks. The oldest
// lists write "ICOHP(eF)" in one word.
std::string HeaderDescription(const std::vector<std::string_view>& tokens) {
  std::string text;
  for (auto word = std::find(tokens.begin(), tokens.end(), "for"); word < tokens.end(); ++word) {
    if (!text.empty()) text += ' ';
    text += *word;
  }
  return text;
}

std::string JoinWords(const std::vector<std::string_view>& tokens) {
  std::string text;
  for (std::string_view word : tokens) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

// The words between the pair's columns and "for" head the value, whole ("ICOHP(eF) avg. over # bonds"); the words
// after "over" head the bond count.
void ReadValueHeadings(const std::vector<std::string_view>& tokens, IcohpList& list) {
  auto word = std::find(tokens.begin(), tokens.end(), "distance");
  if (word == tokens.end()) return;
  if (++word != tokens.end() && *word == "translation") ++word;
  std::vector<std::string_view> value, count;
  bool over = false;
  for (; word != tokens.end() && *word != "for"; ++word) {
    value.push_back(*word);
    if (over) count.push_back(*word);
    over |= *word == "over";
  }
  if (!value.empty()) list.valueHeading = JoinWords(value);
  list.countHeading = JoinWords(count);
}

// The values that follow the pair: one per spin, and for lists without translations the number of bonds averaged.
IcohpRow ReadRow(TextFileReader& reader, const std::vector<std::string_view>& tokens, bool hasTranslation,
                 std::optional<double>& secondSpin) {
  const size_t needed = hasTranslation ? 8 : 5;
  if (tokens.size() < needed) reader.Fail("an ICOHP row is cut short");
  IcohpRow row{.number = RequireInt(reader, tokens[0]),
               .atomA = std::string{tokens[1]},
               .atomB = std::string{tokens[2]},
               .distance = RequireDouble(reader, tokens[3]),
               .translation = {0, 0, 0}};
  if (hasTranslation)
    for (int axis = 0; axis < 3; ++axis) row.translation[axis] = RequireInt(reader, tokens[4 + axis]);
  row.value = RequireDouble(reader, tokens[needed - 1]);
  secondSpin.reset();
  if (tokens.size() > needed) {
    if (hasTranslation) {
      secondSpin = RequireDouble(reader, tokens[needed]);
    } else {
      row.bonds = RequireInt(reader, tokens[needed]);
    }
  }
  return row;
}

bool IsWholeNumber(std::string_view text) { return ParseInt(text).has_value(); }

bool Matches(const std::string& name, std::string_view prefix, std::string_view suffix) {
  return name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix);
}

}  // namespace

IcohpList ReadIcohpList(TextFileReader& reader) {
  IcohpList list;
  std::string description;
  std::vector<IcohpRow> secondSpinRows;
  bool header = false, afterHeader = false;
  std::string before;  // a line above the first "COHP#" line, which a header of two lines may begin with
  // LOBSTER numbers the pairs of a block from 1, each followed by the rows of its orbitals ("Na1_3s", "Fe1[3d_xy]"): a
  // pair's row lost or given twice would show a pair fewer or twice.
  int previous = 0;
  while (reader.ReadNextLine()) {
    const std::vector<std::string_view> tokens = SplitWords(reader.Line());
    if (tokens.empty()) continue;
    if (!IsWholeNumber(tokens[0])) previous = 0;
    if (tokens[0] == "COHP#") {
      header = afterHeader = true;
      list.hasTranslation = std::find(tokens.begin(), tokens.end(), "translation") != tokens.end();
      ReadValueHeadings(tokens, list);
      description = HeaderDescription(tokens);
      if (description.empty() && !before.empty()) description = before;
      continue;
    }
    if (!IsWholeNumber(tokens[0]) && (afterHeader || (!header && before.empty()))) {
      // The other line of a two-line header: its words describe the rows when the "COHP#" line does not.
      if (afterHeader && description.empty()) description = JoinWords(tokens);
      if (!header) before = JoinWords(tokens);
      afterHeader = false;
      continue;
    }
    if (!header) reader.Fail("this is no ICOHPLIST: its first line does not begin with \"COHP#\"");
    afterHeader = false;
    std::optional<double> secondSpin;
    IcohpRow row = ReadRow(reader, tokens, list.hasTranslation, secondSpin);
    if (const bool ofOrbitals = Contains(row.atomA + row.atomB, "_") || Contains(row.atomA + row.atomB, "[");
        !ofOrbitals) {
      if (row.number != previous + 1) reader.Fail(Sprintf("Pair %d follows pair %d", row.number, previous));
      previous = row.number;
    }
    row.description = description;
    for (int axis = 0; axis < 3; ++axis) {
      list.least[axis] = std::min(list.least[axis], row.translation[axis]);
      list.greatest[axis] = std::max(list.greatest[axis], row.translation[axis]);
    }
    if (secondSpin) {
      IcohpRow second = row;
      second.value = *secondSpin;
      second.description = "for spin 2";
      row.description = "for spin 1";
      secondSpinRows.push_back(std::move(second));
    }
    list.rows.push_back(std::move(row));
  }
  list.rows.insert(list.rows.end(), std::make_move_iterator(secondSpinRows.begin()),
                   std::make_move_iterator(secondSpinRows.end()));
  return list;
}

LobsterResults ScanLobsterResults(const Path& folder) {
  LobsterResults results;
  results.lobsterout = FileExists(folder / "lobsterout");
  results.icohplist = FileExists(folder / "ICOHPLIST.lobster");
  results.icooplist = FileExists(folder / "ICOOPLIST.lobster");
  for (const char* name : {"COHPCAR", "COOPCAR", "DOSCAR"})
    if (FileExists(folder / (std::string{name} + ".lobster"))) results.properties.emplace_back(name);

  std::error_code unlisted, problem;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder, unlisted))
    if (entry.is_regular_file(problem) && !entry.path().filename().string().starts_with("."))
      names.push_back(entry.path().filename().string());
  results.listed = !unlisted;
  std::sort(names.begin(), names.end());  // listing order differs between systems; the first by name is stable
  for (const std::string& name : names) {
    if (results.fatband.empty() && Matches(name, "FATBAND", ".lobster")) results.fatband = folder / name;
    if (results.kspaceCohp.empty() && Matches(name, "KspaceCOHPBand", ".lobster")) results.kspaceCohp = folder / name;
    if (name.starts_with("PAWWaveFunction") || name.starts_with("LCAOWaveFunction")) results.waveFunctions = true;
  }
  if (!results.fatband.empty()) results.properties.emplace_back("FATBAND");
  if (!results.kspaceCohp.empty()) results.properties.emplace_back("KspaceCOHP");
  return results;
}

Path LobsterPropertyFile(const LobsterResults& results, const Path& folder, std::string_view item) {
  if (item == "FATBAND") return results.fatband;
  if (item == "KspaceCOHP") return results.kspaceCohp;
  if (item == "COHPCAR" || item == "COOPCAR" || item == "DOSCAR") return folder / (std::string{item} + ".lobster");
  return {};
}

std::vector<Path> ListWaveFunctionFiles(const Path& folder) {
  std::vector<Path> files;
  std::error_code problem;
  for (const auto& entry : std::filesystem::directory_iterator(folder, problem)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(problem) && (name.starts_with("PAWWaveFunctionPlotOf") || name.starts_with("LCAOWaveFunction")))
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool IsWaveFunctionGrid(const Path& file) {
  TextFileReader reader{file};
  return reader.ReadNextLine() && SplitWords(reader.Line()).size() > 9;
}

ProcessRequest LobsterRunRequest(const std::string& executable, int threads, const Path& folder) {
  if (Trim(executable).size() < 2)
    throw Error("Sorry, no path for LOBSTER executable set or exe not found!\nPlease set correct path in Preferences!");
  ProcessRequest request;
  // A file is run as it is named, blanks and all; anything else is a command line to split into words. A command
  // whose program is a path that does not exist is most likely a file named with blanks, and is named whole.
  request.arguments = FileExists(executable) ? std::vector<std::string>{std::filesystem::absolute(executable).string()}
                                             : SplitCommand(executable);
  if (request.arguments.empty()) throw Error("The LOBSTER command is empty.");
  if (const std::string& program = request.arguments[0]; Contains(program, "/") && !FileExists(program))
    throw Error(fmt::sprintf("The LOBSTER program \"%s\" does not exist.\nPlease set correct path in Preferences!",
                             std::string{Trim(executable)}));
  request.folder = folder;
  request.environment.push_back(fmt::sprintf("OMP_NUM_THREADS=%d", threads));
  return request;
}

std::optional<ProcessResult> RunLobster(const ProcessRequest& request, LobsterRunMode mode) {
  ChildProcess child{request};
  if (mode == LobsterRunMode::Wait) return child.Wait();
  child.Detach();
  return std::nullopt;
}

std::string LobsterFailureMessage(const ProcessResult& result, const Path& folder) {
  return fmt::sprintf("LOBSTER ended with exit status %d.\n%s", result.status,
                      ErrorsForMessage(result.errors, std::filesystem::absolute(folder / "lobster.stderr")));
}

}  // namespace osprey
