#include "export/writers/poscar.h"

#include "base/text.h"
#include "readers/vasp/poscar.h"

namespace osprey {
namespace {

// What the file's species line names, which the user may have edited. Empty when it has none.
std::vector<Species> RunsNamedIn(const Path& poscar) {
  constexpr std::size_t kSpeciesLine = 5;
  const std::string text = ReadWholeFile(poscar);
  const std::vector<std::string_view> lines = Split(text, '\n');
  std::vector<Species> runs;
  for (const std::string_view word : SplitWords(lines.size() > kSpeciesLine ? lines[kSpeciesLine] : "")) {
    if (!IsLetter(word[0])) break;
    const std::optional<int> element = ElementIndexOfSymbol(SymbolOfPotential(word));
    if (!element) throw Error{Sprintf("No POTCAR was written: \"%s\" is no element.", word)};
    runs.push_back({*element});
  }
  return runs;
}

std::vector<OptionRow> VaspRows(PoscarOptions& options, const ExportSource& source) {
  const molData& record = source.record();
  OptionRow coordinates = CrystCoordRow(options.start, record);
  coordinates.push_back(DirectOption(options.layout.direct, record));
  std::vector<OptionRow> rows{
      RandomDisplacementRow(options.start),
      {DigitsOption(options.layout.decimals)},
      PeriodicAxesRow("PBC in %c", options.start, record),
      coordinates,
      ToleranceRow(options.start.images),
      FixedDisplacementRow(options.start),
      {TextOption("", options.layout.selectiveFlags), CheckOption("Selective Dynamics", options.layout.selective)}};
  std::ranges::move(VacuumRows(options.vacuum), std::back_inserter(rows));
  rows.push_back({CheckOption("Preserve Atom-Order", options.preserveOrder)});
  rows.push_back(SynchronisationRow(options.synchronisation, source));
  rows.push_back({CheckOption("VASP5", options.layout.speciesLine), CheckOption("Make POTCAR", options.makePotcar),
                  PotentialSetOption()});
  return rows;
}

}  // namespace

PoscarLayout PlainPoscarLayout() {
  return {.title = "Achtung: Title of Simulation", .speciesLine = false, .decimals = kSiteDecimals};
}

std::string FormatPoscar(const PeriodicContents& contents, const PoscarLayout& layout, const StartOptions& start) {
  std::string symbols, counts;
  for (const Species& run : RunsOf(contents.atoms)) {
    symbols += Sprintf(" %s", ElementSymbol(run.element));
    counts += Sprintf(" %d", run.count);
  }
  std::string text = layout.title + "\n   1.0000\n" + VectorLines(contents.cell.Vectors());
  if (layout.speciesLine) text += symbols + "\n";
  text += counts + (layout.selective ? "\nSelective Dynamics\n" : "\n") + (layout.direct ? "Direct\n" : "Cartesian\n");

  Displacer displacer{start};
  for (const ExportAtom& atom : contents.atoms) {
    text += FormatCoordinates(displacer.Coordinates(atom, layout.direct), layout.decimals, layout.separator);
    text += layout.selective ? " " + layout.selectiveFlags + "\n" : "\n";
  }
  return text;
}

PeriodicContents PoscarContents(const ExportSource& source, const PoscarOptions& options) {
  PeriodicContents contents = CollectInputCell(source.record(), options.start.images, kEssentialDataMissing);
  Synchronize(contents, source, options.synchronisation, options.start.images);
  if (!options.preserveOrder && !options.synchronisation.wanted) contents = InSpeciesOrder(std::move(contents));
  return WithoutRepeats(WithVacuum(std::move(contents), options.vacuum));
}

std::string WritePoscar(const ExportSource& source, const PoscarOptions& options) {
  return FormatPoscar(PoscarContents(source, options), options.layout, options.start);
}

ExportPanel VaspPanel(const ExportSource& source) {
  struct State {
    PoscarOptions options;
    std::vector<Species> runsWritten;
  };
  const auto state = std::make_shared<State>(State{{DefaultStartOptions(source.record())}});
  state->options.start.useCrystCoord = !source.record().nonPeriodic;
  const auto write = [state](const ExportSource& now) {
    const PeriodicContents contents = PoscarContents(now, state->options);
    state->runsWritten = RunsOf(contents.atoms);
    state->options.preserveOrder |= state->options.synchronisation.wanted;
    return FormatPoscar(contents, state->options.layout, state->options.start);
  };
  const auto addPotcar = [state](const ExportSource& now, const Path& saved) {
    if (!state->options.makePotcar) return;
    const std::vector<Species> named = RunsNamedIn(saved);
    WritePotcar(named.empty() ? state->runsWritten : named, now.preferences, saved.parent_path());
  };
  return {write, VaspRows(state->options, source), addPotcar};
}

std::string WriteNwchemPoscar(const ExportSource& source, const PoscarOptions& options) {
  PoscarLayout layout = PlainPoscarLayout();
  layout.decimals = options.layout.decimals;
  layout.separator = " ";
  return FormatPoscar(WithoutRepeats(CollectInputCell(source.record(), options.start.images)), layout);
}

ExportPanel NwchemPanel(const ExportSource& source) {
  auto [panel, options] = NewPanel(WriteNwchemPoscar, PoscarOptions{DefaultStartOptions(source.record())});
  panel.rows = {{DigitsOption(options.layout.decimals)}};
  return panel;
}

Path FindPotcarFile(int element, const Path& library) {
  for (const char* suffix : {"", "_sv", "_pv", "_s", "_p", "_h", "_d", "_2", "_3"}) {
    Path file = library / Sprintf("%s%s", ElementSymbol(element), suffix) / "POTCAR";
    if (FileExists(file)) return file;
  }
  throw Error{Sprintf("Could not find POTCAR for %s in '%s'!", ElementSymbol(element),
                      ToUtf8(std::filesystem::absolute(library).string()))};
}

void WritePotcar(std::span<const Species> runs, const PreferenceSet& preferences, const Path& folder) {
  const Path target = folder / "POTCAR";
  std::string text;
  try {
    for (const Species& run : runs)
      text += ReadWholeFile(FindPotcarFile(run.element, preferences.GetPathOfKind(PathKind::VaspPotentials)));
  } catch (const Error& problem) {
    if (!FileExists(target)) throw;
    throw Error{Sprintf("%s\nThe POTCAR in the folder is an older one, which may not fit.", problem.what())};
  }
  if (!runs.empty()) WriteFileSafely(target, text);
}

}  // namespace osprey
