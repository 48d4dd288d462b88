#include "interfaces/lobster/lobsterin.h"

#include <algorithm>
#include <array>

#include "base/error.h"
#include "base/text_file_reader.h"
#include "base/numbers.h"
#include "base/typed_numbers.h"
#include "base/text.h"
#include "base/tokens.h"

namespace osprey {
namespace {

using Kind = LobsterKeywordKind;
using Page = LobsterPage;

constexpr std::array kKeywords{
    LobsterKeyword{"COHPstartEnergy", "COHPstartEnergy:", Page::Basic, 1, Kind::Value},
    LobsterKeyword{"COHPendEnergy", "COHPendEnergy:", Page::Basic, 1, Kind::Value},
    LobsterKeyword{"COHPsteps", "COHPsteps:", Page::Basic, 1, Kind::Value},
    LobsterKeyword{"forceEnergyRange", "forceEnergyRange (dont shift to Fermilevel)", Page::Basic, 2, Kind::Switch},
    LobsterKeyword{"DensityofEnergy", "DensityofEnergy", Page::Basic, 2, Kind::Switch},
    LobsterKeyword{"gaussianSmearingWidth", "gaussianSmearingWidth:", Page::Basic, 2, Kind::SwitchedValue},
    LobsterKeyword{"basisSet", "Basisset:", Page::Basis, 3, Kind::BasisSet},
    LobsterKeyword{"basisFunctions", "basisFunctions", Page::Basis, 3, Kind::BasisRows},
    LobsterKeyword{"useRecommendedbasisfunctions", "useRecommendedbasisfunctions", Page::Basis, 3, Kind::Switch},
    LobsterKeyword{"cohpbetween", "cohpBetween", Page::Bonds, 4, Kind::BondRows},
    LobsterKeyword{"skipGrossPopulation", "skipGrossPopulation", Page::Skipping, 5, Kind::Switch},
    LobsterKeyword{"skipDOS", "skipDOS", Page::Skipping, 5, Kind::Switch},
    LobsterKeyword{"skipCOOP", "skipCOOP", Page::Skipping, 5, Kind::Switch},
    LobsterKeyword{"skipCOHP", "skipCOHP", Page::Skipping, 5, Kind::Switch},
    LobsterKeyword{"skipPopulationAnalysis", "skipPopulationAnalysis", Page::Skipping, 5, Kind::Switch},
    LobsterKeyword{"skipProjection", "skipProjection", Page::Skipping, 5, Kind::Switch},
    LobsterKeyword{"basisRotation", "basisRotation:", Page::Experts, 6, Kind::BasisRotation},
    LobsterKeyword{"autoRotate", "autoRotate", Page::Experts, 6, Kind::Switch},
    LobsterKeyword{"createFatband", "createFatband", Page::Experts, 6, Kind::Fatband},
    LobsterKeyword{"writeBasisFunctions", "writeBasisFunctions", Page::Experts, 6, Kind::Switch},
    LobsterKeyword{"writeMatricesToFile", "writeMatricesToFile", Page::Experts, 6, Kind::Switch},
    LobsterKeyword{"loadProjectionFromFile", "loadProjectionFromFile", Page::Experts, 6, Kind::Switch},
    LobsterKeyword{"realSpaceHamiltonian", "realspaceHamiltonian", Page::Experts, 6, Kind::Switch},
    LobsterKeyword{"realspaceOverlap", "realspaceOverlap", Page::Experts, 6, Kind::Switch},
    LobsterKeyword{"RMSp", "RMSp", Page::Experts, 6, Kind::Switch},
    LobsterKeyword{"onlyReadVasprun.xml", "onlyReadVasprun.xml", Page::Experts, 6, Kind::Switch},
    LobsterKeyword{"noMemoryMappedFiles", "noMemoryMappedFiles", Page::Experts, 6, Kind::Switch},
    LobsterKeyword{"useOriginalTetrahedronMethod", "useOriginalTetrahedronMethod", Page::Experts, 6, Kind::Switch},
    LobsterKeyword{"kSpaceCOHP", "kSpaceCOHP", Page::Experts, 6, Kind::Switch},
    LobsterKeyword{"saveProjectionToFile", "saveProjectionToFile", Page::Experts, 6, Kind::Switch},
    LobsterKeyword{"BWDF", "BWDF, Binningwidth:", Page::Bwdf, 7, Kind::SwitchedValue},
    LobsterKeyword{"BWDFCOHP", "BWDFCOHP, Binningwidth:", Page::Bwdf, 7, Kind::SwitchedValue},
    LobsterKeyword{"noFFTforVisualization", "noFFTforVisualization", Page::Print, 8, Kind::Switch},
    LobsterKeyword{"printPAWRealSpaceWavefunction", "Print PAW", Page::Print, 8, Kind::WavePlot},
    LobsterKeyword{"printLCAORealSpaceWavefunction", "Print LCAO", Page::Print, 8, Kind::WavePlot},
};

constexpr std::array<std::string_view, 4> kBasisSets{"Default", "Bunge", "Koga", "pbeVASPFit2015"};
constexpr std::array<std::string_view, 10> kPoints{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};

bool SameText(std::string_view a, std::string_view b) { return ToLower(a) == ToLower(b); }

// The choice item equal to the text in any case, or nothing.
std::string_view FindItem(std::span<const std::string_view> items, std::string_view text) {
  const auto found = std::find_if(items.begin(), items.end(), [&](std::string_view item) { return SameText(item, text); });
  return found == items.end() ? std::string_view{} : *found;
}

// Pieces between single blanks: two blanks in a row give an empty word; a missing word is empty.
std::string_view Word(std::string_view text, size_t index) {
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) {
    start = text.find(' ', start);
    if (start == std::string_view::npos) return {};
    ++start;
  }
  return text.substr(start, text.find(' ', start) - start);
}

// The text after the given number of single-blank words, or nothing.
std::string_view AfterWords(std::string_view text, size_t count) {
  size_t position = 0;
  for (size_t i = 0; i < count; ++i) {
    position = text.find(' ', position);
    if (position == std::string_view::npos) return {};
    ++position;
  }
  return text.substr(position);
}

std::string_view UpTo(std::string_view text, char letter) { return text.substr(0, text.find(letter)); }
std::string_view After(std::string_view text, char letter) {
  const size_t at = text.find(letter);
  return at == std::string_view::npos ? std::string_view{} : text.substr(at + 1);
}

// "kpoint K atom A atom B [box] [pointsPerAngstrom N] [bandlist ...]", or "coordinates x y z coordinates x y z".
LobsterWavePlot ReadWavePlot(std::string_view argument) {
  LobsterWavePlot plot;
  plot.kpoint = Word(argument, 1);
  const std::string_view rest = AfterWords(argument, 2);
  const bool coordinates = rest.find("coordinates") != std::string_view::npos;
  const std::string_view firstValue = AfterWords(rest, 1);
  const std::string_view tail = After(firstValue, coordinates ? 's' : 'm');
  const std::string_view second = UpTo(UpTo(tail, 'p'), 'b');
  if (coordinates) {
    plot.position = LobsterPlotPosition::Coordinates;
    plot.start = Trim(UpTo(firstValue, 'c'));
    plot.end = Trim(second);
  } else {
    plot.atom1 = Trim(UpTo(firstValue, 'a'));
    plot.atom2 = Trim(second);
  }
  const std::string lower = ToLower(tail);
  plot.box = lower.find("box") != std::string::npos;
  if (const size_t at = lower.find("bandlist"); at != std::string::npos) {
    plot.bandlist = true;
    plot.bands = Trim(tail.substr(at + 8));
  }
  if (const size_t at = lower.find("pointsperangstrom"); at != std::string::npos) {
    plot.pointsPerAngstrom = true;
    const std::string_view word = Tokens{tail.substr(at + 17)}.Next();
    // A density beyond the choice's items is one that LOBSTER reads as written: saving keeps it.
    if (const std::string_view item = FindItem(kPoints, word); !item.empty()) plot.points = item;
    else if (const std::optional<int> density = ParseInt(word); density && *density > 0) plot.points = word;
  }
  return plot;
}

// "cohpBetween atom A [and] atom B options...": the words are walked, not listed, since a line may be very long.
// Nothing for a line of another form, which is then kept as it stands.
std::optional<LobsterBondRow> ReadCohpBetween(std::string_view line) {
  Tokens words{line};
  words.Skip();
  const auto atom = [&words]() -> std::optional<std::string> {
    if (!SameText(words.Next(), "atom") || words.AtEnd()) return std::nullopt;
    return "atom " + std::string{words.Next()};
  };
  std::optional<std::string> a = atom();
  if (a && SameText(words.Peek(), "and")) words.Skip();
  std::optional<std::string> b = a ? atom() : std::nullopt;
  if (!b) return std::nullopt;
  LobsterBondRow row{.item = "cohpbetween", .a = std::move(*a), .b = std::move(*b)};
  for (std::string_view word = words.Next(); !word.empty(); word = words.Next()) (row.options += word) += ' ';
  return row;
}

std::optional<LobsterBondRow> ReadCohpGenerator(std::string_view argument) {
  if (!SameText(Word(argument, 0), "from") || !SameText(Word(argument, 2), "to") || Word(argument, 1).empty() ||
      Word(argument, 3).empty())
    return std::nullopt;
  return LobsterBondRow{.item = "cohpgenerator",
          .a = "from " + std::string{Word(argument, 1)},
          .b = "to " + std::string{Word(argument, 3)},
          .options = std::string{AfterWords(argument, 4)}};
}

const LobsterKeyword* FindKeyword(std::string_view lowered) {
  for (const LobsterKeyword& entry : kKeywords)
    if (ToLower(entry.keyword) == lowered) return &entry;
  return nullptr;
}

// Lines whose keyword is not the table's own spelling but means one of its rows.
std::string_view Synonym(std::string_view lowered) {
  if (lowered == "usebasisset") return "basisset";
  if (lowered == "includeorbitals") return "basisfunctions";
  if (lowered == "cohpgenerator") return "cohpbetween";
  return lowered;
}

std::string PlotLine(std::string_view keyword, const LobsterWavePlot& plot) {
  std::string line = std::string{keyword} + " kpoint " + plot.kpoint;
  if (plot.position == LobsterPlotPosition::Atoms) {
    const bool both = !plot.atom1.empty() && !plot.atom2.empty();
    line += both ? " atom " + plot.atom1 + " atom " + plot.atom2 : " atom PLS_SET_ATOM atom PLS_SET_ATOM";
  } else {
    const bool both = !plot.start.empty() && !plot.end.empty();
    line += both ? " coordinates " + plot.start + " coordinates " + plot.end
                 : " coordinates PLS_SET_COORD coordinates PLS_SET_COORD";
  }
  if (plot.box) line += " box ";
  if (plot.pointsPerAngstrom) line += " pointsPerAngstrom " + plot.points;
  if (plot.bandlist) line += " bandlist " + plot.bands;
  return line + "\n";
}

// Sets what one line holds; false when no setting holds it, so that the line is kept as it stands.
bool ReadLine(LobsterSettings& settings, std::string_view line, std::string_view lowered, std::string_view argument) {
  const LobsterKeyword* entry = FindKeyword(Synonym(lowered));
  if (entry == nullptr) return false;
  const std::string keyword{entry->keyword};
  switch (entry->kind) {
    case Kind::Value:
      settings.values[keyword] = argument;
      return true;
    case Kind::Switch:
      settings.checked.insert(keyword);
      return true;
    case Kind::SwitchedValue:
      settings.checked.insert(keyword);
      settings.values[keyword] = argument;
      return true;
    case Kind::BasisSet: {
      const std::string_view item = FindItem(kBasisSets, argument);
      if (item.empty()) return false;
      settings.basisSet = item;
      return true;
    }
    case Kind::BasisRows: {
      const bool include = lowered == "includeorbitals";
      settings.orbitals = include ? LobsterOrbitals::IncludeOrbitals : LobsterOrbitals::BasisFunctions;
      settings.basis.push_back({std::string{lowered}, std::string{argument}});
      return true;
    }
    case Kind::BondRows: {
      const std::optional<LobsterBondRow> row =
          lowered == "cohpgenerator" ? ReadCohpGenerator(argument) : ReadCohpBetween(line);
      if (!row) return false;
      settings.bonds = LobsterBonds::Default;
      settings.bondRows.push_back(*row);
      return true;
    }
    case Kind::BasisRotation: {
      settings.checked.insert(keyword);
      // The degree is the rest of the line, so that one written as the placeholder of two words reads back whole.
      Tokens words{argument};
      settings.rotateX = ParseInt(words.Next()).value_or(0) != 0 || settings.rotateX;
      settings.rotateY = ParseInt(words.Next()).value_or(0) != 0 || settings.rotateY;
      settings.rotateZ = ParseInt(words.Next()).value_or(0) != 0 || settings.rotateZ;
      settings.degree = words.Rest();
      return true;
    }
    case Kind::Fatband: {
      // LOBSTER takes several of these lines; the page holds the first, the others stay as they are. The orbitals
      // are the rest of the line; a line without one is kept as it stands.
      if (settings.IsChecked(keyword)) return false;
      Tokens words{argument};
      const std::string_view type = words.Next();
      if (words.AtEnd()) return false;
      settings.checked.insert(keyword);
      settings.fatbandType = type;
      settings.fatbandOrbital = words.Rest();
      return true;
    }
    case Kind::WavePlot: {
      // A line that the page's fields would write otherwise than they read it back is kept as it stands.
      const LobsterWavePlot plot = ReadWavePlot(argument);
      const std::string written = PlotLine(keyword, plot);
      if (PlotLine(keyword, ReadWavePlot(Trim(After(Trim(written), ' ')))) != written) return false;
      settings.checked.insert(keyword);
      (lowered == "printlcaorealspacewavefunction" ? settings.lcao : settings.paw) = plot;
      return true;
    }
  }
  return false;
}


// The fields hold numbers, which LOBSTER reads with a decimal point only: "0,05" would not be 0.05 to it.
std::string NumberAsWritten(const std::string& value) {
  if (!Contains(value, ",")) return value;
  const std::string pointed = ReplaceAll(value, ",", ".");
  return ParseDouble(pointed) ? pointed : value;
}

std::string WriteEntry(const LobsterSettings& settings, const LobsterKeyword& entry) {
  const std::string keyword{entry.keyword};
  const bool checked = settings.IsChecked(keyword);
  switch (entry.kind) {
    case Kind::Value: {
      const std::string value = NumberAsWritten(settings.Value(keyword));
      return value.empty() ? "" : keyword + " " + value + "\n";
    }
    case Kind::Switch:
      return checked ? keyword + "\n" : "";
    case Kind::SwitchedValue:
      return checked ? keyword + " " + NumberAsWritten(settings.Value(keyword)) + "\n" : "";
    case Kind::BasisSet:
      return settings.basisSet.empty() || settings.basisSet == kBasisSets[0] ? "" : "basisSet " + settings.basisSet + "\n";
    case Kind::BasisRows: {
      std::string text;
      for (const LobsterBasisRow& row : settings.basis) text += row.item + " " + row.options + "\n";
      return text;
    }
    case Kind::BondRows: {
      std::string text;
      for (const LobsterBondRow& row : settings.bondRows)
        if (row.item == "cohpbetween" || row.item == "cohpgenerator")
          text += row.item + " " + row.a + " " + row.b + " " + row.options + "\n";
      return text;
    }
    case Kind::BasisRotation: {
      if (!checked) return "";
      auto flag = [](bool on) { return on ? "1 " : "0 "; };
      const std::string degree = settings.degree.empty() ? "NoDegree!Please ADD!" : settings.degree;
      return keyword + " " + flag(settings.rotateX) + flag(settings.rotateY) + flag(settings.rotateZ) + degree + "\n";
    }
    case Kind::Fatband:
      if (!checked || settings.fatbandType.empty() || settings.fatbandOrbital.empty()) return "";
      return keyword + " " + settings.fatbandType + " " + settings.fatbandOrbital + "\n";
    case Kind::WavePlot: {
      const LobsterWavePlot& plot = keyword == "printLCAORealSpaceWavefunction" ? settings.lcao : settings.paw;
      return checked && !plot.kpoint.empty() ? PlotLine(keyword, plot) : "";
    }
  }
  return "";
}

// Block 3 ends with an empty line only for a basis set or basis rows, block 4 for any bond row.
bool EndsWithEmptyLine(const LobsterSettings& settings, int block, bool wroteAny) {
  if (block == 3) return settings.basisSet != kBasisSets[0] || !settings.basis.empty();
  if (block == 4) return !settings.bondRows.empty();
  return wroteAny;
}

}  // namespace

std::span<const LobsterKeyword> LobsterKeywords() { return kKeywords; }
std::span<const std::string_view> LobsterBasisSets() { return kBasisSets; }
std::span<const std::string_view> LobsterPointsPerAngstrom() { return kPoints; }

void LobsterSettings::Check(std::string_view keyword, bool on) {
  if (on) {
    checked.emplace(keyword);
  } else if (const auto found = checked.find(keyword); found != checked.end()) {
    checked.erase(found);
  }
}

std::string LobsterSettings::Value(std::string_view keyword) const {
  const auto found = values.find(keyword);
  return found == values.end() ? std::string{} : found->second;
}

LobsterSettings ParseLobsterin(std::span<const std::string> lines) {
  LobsterSettings settings;
  for (const std::string& raw : lines) {
    std::string line = raw;
    std::replace(line.begin(), line.end(), '\t', ' ');
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty()) continue;
    const size_t blank = trimmed.find(' ');
    const std::string lowered = ToLower(trimmed.substr(0, blank));
    const std::string_view argument = blank == std::string_view::npos ? "" : Trim(trimmed.substr(blank + 1));
    if (ReadLine(settings, trimmed, lowered, argument)) continue;
    // A carriage return that ends a kept line would be written before its line break and read back as part of it.
    std::string_view kept = raw;
    while (kept.ends_with('\r')) kept.remove_suffix(1);
    settings.otherLines.emplace_back(kept);
  }
  return settings;
}

std::string WriteLobsterin(const LobsterSettings& settings) {
  std::string text;
  for (int block = 1; block <= 8; ++block) {
    std::string lines;
    for (const LobsterKeyword& entry : kKeywords)
      if (entry.block == block) lines += WriteEntry(settings, entry);
    text += lines;
    if (EndsWithEmptyLine(settings, block, !lines.empty())) text += "\n";
  }
  for (const std::string& line : settings.otherLines) text += line + "\n";
  return text;
}

std::optional<std::string> LobsterNumberRefusal(std::string_view keyword, std::string_view value) {
  const std::string written = NumberAsWritten(std::string{Trim(value)});
  if (written.empty()) return std::nullopt;
  const bool whole = keyword == "COHPsteps";
  if (whole ? ParseInt(written).has_value() : ParseDouble(written).has_value()) return std::nullopt;
  return NotANumberMessage(keyword, value, whole);
}

std::optional<std::string> LobsterNumberRefusal(const LobsterSettings& settings) {
  for (const LobsterKeyword& entry : kKeywords) {
    const std::string keyword{entry.keyword};
    const bool written = entry.kind == Kind::Value || (entry.kind == Kind::SwitchedValue && settings.IsChecked(keyword));
    if (!written) continue;
    if (std::optional<std::string> refusal = LobsterNumberRefusal(keyword, settings.Value(keyword))) return refusal;
  }
  return std::nullopt;
}

std::string ShortenedLine(std::string_view line, std::size_t longest) {
  if (line.size() <= longest) return std::string{line};
  std::size_t cut = longest;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
  return std::string{line.substr(0, cut)} + Sprintf(" ... (%d more characters)", line.size() - cut);
}

std::string ShownLobsterin(std::string_view text) {
  constexpr std::size_t kLongestShown = 2000;
  std::string shown;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.size() > kLongestShown) {
      shown += ShortenedLine(line, kLongestShown);
    } else {
      shown.append(line);
    }
    shown += '\n';
  }
  return shown;
}

std::string SetOrbitalwise(std::string_view options, bool on) {
  std::string result;
  bool present = false;
  for (std::string_view word : SplitWords(options)) {
    if (SameText(word, "orbitalwise")) {
      if (!on || present) continue;
      present = true;
    }
    if (!result.empty()) result += ' ';
    result += word;
  }
  if (on && !present) result += result.empty() ? "orbitalwise" : " orbitalwise";
  return result;
}

}  // namespace osprey

namespace osprey {

std::optional<LobsterBondRow> MakeBondRow(LobsterBonds kind, const std::array<std::string, 4>& fields, bool orbitalwise,
                                          const LobsterBondRow* edited) {
  switch (kind) {
    case LobsterBonds::Default:
      return std::nullopt;
    case LobsterBonds::CohpBetween: {
      // Whole numbers only: LOBSTER would read "3x" or "3.5" as some other atom, or not at all.
      const std::optional<int> a = ParseInt(fields[0]), b = ParseInt(fields[1]);
      if (!a || !b || *a <= 0 || *b <= 0) throw Error("Please give atomnumbers for A and B!");
      const std::string options = edited ? edited->options : "";
      return LobsterBondRow{"cohpbetween", "atom " + std::to_string(*a), "atom " + std::to_string(*b),
                            SetOrbitalwise(options, orbitalwise)};
    }
    case LobsterBonds::CohpGenerator: {
      // A decimal comma as LOBSTER reads a decimal; what is no number is refused rather than written.
      const std::string from = NumberAsWritten(std::string{Trim(fields[0])});
      const std::string to = NumberAsWritten(std::string{Trim(fields[1])});
      const std::optional<double> least = ParseDouble(from), most = ParseDouble(to);
      if (!least || !most || *least < 0.001 || *most < 0.001) throw Error("Please give min and max distance!");
      std::string options = !fields[2].empty() && !fields[3].empty() ? "type " + fields[2] + " type " + fields[3] : "";
      if (orbitalwise) options += " orbitalwise";
      return LobsterBondRow{"cohpgenerator", "from " + from, "to " + to, options};
    }
  }
  return std::nullopt;
}

FolderLobsterin ReadFolderLobsterin(const Path& folder) {
  FolderLobsterin read;
  const Path path = folder / "lobsterin";
  // Not a run without a lobsterin: the pages would show defaults that are no file's.
  if (std::error_code ignored; std::filesystem::is_directory(path, ignored)) {
    read.problem = path.string() + " is a folder, not a lobsterin file: the pages show the default settings.";
    return read;
  }
  if (!FileExists(path)) return read;
  try {
    std::vector<std::string> lines;
    TextFileReader reader{path};
    while (reader.ReadNextLine()) {
      if (reader.AtEnd() && reader.Line().empty()) break;
      // A tab parts words as a blank does, and shows as one.
      std::string& line = lines.emplace_back(reader.Line());
      std::ranges::replace(line, '\t', ' ');
    }
    read.settings = ParseLobsterin(lines);
    for (const std::string& line : lines) read.text += line + "\n";
  } catch (const Error& error) {
    read = {.problem = error.what()};
  }
  return read;
}

}  // namespace osprey
