#include "loader/finish_record.h"

#include <array>
#include <fstream>

#include "base/text.h"
#include "base/typed_numbers.h"
#include "geometry/crystal.h"
#include "geometry/outline.h"
#include "geometry/steps.h"
#include "geometry/supercell.h"
#include "loader/load_file.h"

namespace osprey {
namespace {

void AddCounts(molData& record) {
  const auto add = [&](std::size_t count, std::string_view line) {
    if (count > 0 && !Contains(record.source.infoText, After(line, "%d")))
      record.source.infoText += Sprintf(line, count);
  };
  std::size_t modeCount = 0;
  for (const VibrationSet& set : record.vibrations) modeCount += set.modes.size();
  add(std::ranges::count(record.atoms, false, &AtomRecord::isLatticeImage), "%d Atoms found\n");
  add(record.HasSteps() ? record.steps.size() : 0, "%d Steps found\n");
  add(modeCount, "%d Vibrations found\n");
}

// Up to three lines such as "x 0 2". A line whose numbers do not read keeps that axis's range, and says so.
CellRange ReadCellRangeFile(const Path& path, CellRange range) {
  TextFileReader lines;
  if (!lines.Open(path)) return range;
  for (int i = 0; i < 3 && lines.ReadNextLine(); ++i) {
    const std::vector<std::string_view> words = SplitWords(lines.Line());
    if (words.empty() || words[0][0] < 'x' || words[0][0] > 'z') continue;
    if (words.size() < 3) {
      ShowMessage(Sprintf("%s, line %d: the range along %c needs two numbers; it is kept.", ToUtf8(path.string()),
                          lines.GetLineNumber(), words[0][0]));
      continue;
    }
    const std::optional<double> least = ReadTypedNumber(words[1]), most = ReadTypedNumber(words[2]);
    if (!least || !most) {
      ShowMessage(Sprintf("%s, line %d: \"%s\" is not a number; the range along %c is kept.", ToUtf8(path.string()),
                          lines.GetLineNumber(), ToUtf8(least ? words[2] : words[1]), words[0][0]));
      continue;
    }
    range.min[words[0][0] - 'x'] = *least;
    range.max[words[0][0] - 'x'] = *most;
  }
  return range;
}

// The kind of compression whose mark a file begins with, or none: no reader takes such a file, whose bytes would
// otherwise reach a message as the number or word that a reader expected.
std::optional<std::string_view> CompressionOf(const Path& path) {
  std::ifstream file{path, std::ios::binary};
  std::array<char, 10> head{};
  file.read(head.data(), head.size());
  const std::string_view start{head.data(), static_cast<std::size_t>(file.gcount())};
  constexpr std::pair<std::string_view, std::string_view> kMarks[] = {
      {"\x1f\x8b", "gzip"}, {"\xfd\x37zXZ", "xz"}, {"\x28\xb5\x2f\xfd", "zstd"}, {"PK\x03\x04", "zip"}};
  for (const auto& [mark, name] : kMarks) {
    if (start.starts_with(mark)) return name;
  }
  // "BZh", the block size and the mark of the first block.
  if (start.size() == 10 && start.starts_with("BZh") && start.substr(4) == "1AY&SY") return "bzip2";
  return std::nullopt;
}

}  // namespace

TextFileReader OpenInputFile(const Path& path) {
  if (const std::optional<std::string_view> compression = CompressionOf(path))
    throw Error{Sprintf("The file %s is compressed (%s), which the program does not read: decompress it first.",
                        ToUtf8(path.filename().string()), std::string{*compression})};
  try {
    std::error_code ignored;
    return TextFileReader{std::filesystem::absolute(path, ignored)};
  } catch (const Error& problem) {
    throw Error{Sprintf("Could not open File!\n%s", problem.what())};
  }
}

void PostReadSetup(molData& record) {
  const bool applies = record.Is(Kind::Property) || record.Is(Kind::Crystal) ||
                       (record.Is(Kind::Dynamics) && !record.Is(Kind::Molecule));
  if (!applies || !record.cell) return;
  const Path rangeFile = record.source.fileName.parent_path() / ".vuzuzi";
  CellRecord cell = *record.cell;
  cell.range = ReadCellRangeFile(rangeFile, cell.range);
  const bool rangeFromFile = cell.range != record.cell->range;
  // A run is shown over its range from the start, as after "Make": an atom that has left the cell is hidden where it
  // is out of the range, and its image inside is shown.
  const bool isRun = record.Is(Kind::Dynamics) && record.CurrentStep().baseAtoms.empty();
  if (!rangeFromFile && !isRun) return;
  try {
    ShowOverRange(record, cell.range);
  } catch (const Error& problem) {
    ShowMessage(rangeFromFile ? Sprintf("%s is ignored: %s", ToUtf8(rangeFile.string()), problem.what())
                              : std::string{problem.what()});
  }
}

std::unique_ptr<OspreyMolecule> FinishDocument(molData record, const PreferenceSet& preferences) {
  if (record.atoms.empty() && !std::as_const(record).CurrentStep().baseAtoms.empty())
    RebuildCrystal(record, preferences.open_molec_crys);
  const bool isVasp = record.source.formatCode == Format::Vasp;
  if (isVasp) record.bondForce = BondForce::Always;
  RenumberAtoms(record, {.showAll = !isVasp, .force = record.bondForce});
  if (record.HasSteps()) ShowStep(record, preferences.first_step ? 1 : record.stepCount);
  AddCounts(record);
  PostReadSetup(record);
  ComputeStructureExtent(record);
  std::unique_ptr<OspreyMolecule> document = MakeDocument(std::move(record), preferences);
  if (const molData& shown = document->Current();
      (isVasp || shown.source.formatCode == Format::Gulp) && shown.values.hasEnergy1) {
    std::vector<double> energies;
    for (const StepData& step : shown.steps)
      if (step.energy1) energies.push_back(*step.energy1);
    if (!energies.empty()) {
      const auto [lowest, highest] = std::ranges::minmax_element(energies);
      document->SetColourScaleRange(*lowest, *highest);
    }
  }
  return document;
}

}  // namespace osprey
