#include "readers/reader_context.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/numbers.h"
#include "base/text.h"
#include "readers/run_folder.h"

namespace osprey {
namespace {

constexpr std::size_t kEmptyPlacesAllowed = 1000000;
constexpr std::size_t kEmptyPlacesPerSite = 100;

bool HoldsData(const molData& record) {
  return !record.atoms.empty() || !record.CurrentStep().baseAtoms.empty() || !record.properties.empty();
}

}  // namespace

std::optional<int> GuessElement(std::string_view label) {
  label = Trim(label);
  if (label.empty() || !IsLetter(label[0])) return std::nullopt;
  const bool twoLetters = label.size() > 1 && IsLetter(label[1]);
  if (twoLetters) {
    if (const auto element = ElementIndexOfSymbol(label.substr(0, 2))) return element;
  } else if (label[0] == 'D') {
    return kHydrogen;
  }
  return ElementIndexOfSymbol(label.substr(0, 1));
}

ReaderContext::ReaderContext(TextFileReader& reader, const PreferenceSet& settings, Progress progressCallback)
    : lines{reader}, preferences{settings}, progress{std::move(progressCallback)}, file{reader.GetFileName()} {
  record.elements = preferences.elements;
  record.source.fileName = file;
}

bool ReaderContext::HasData() const {
  return HoldsData(record) || !earlierStructures.empty() || !filesToOpen.empty() || savedDocument;
}

void ReaderContext::BeginNextStructure() {
  if (HoldsData(record)) earlierStructures.push_back(std::move(record));
  DiscardRecord();
}

void ReaderContext::DiscardRecord() {
  // Made anew, not assigned: an assigned atom list goes on from the ids of the one before, as undo needs, and its index
  // of ids grows with them, so that each further structure of a file would cost more than the last.
  std::destroy_at(&record);
  std::construct_at(&record);
  record.elements = preferences.elements;
  record.source.fileName = file;
  atomOfSite_.clear();
  otherAtomsOfSite_.clear();
}

std::string ReaderContext::WholeText() {
  std::string text;
  text.reserve(lines.Size() + 1);
  for (lines.Rewind(); lines.ReadNextLine();) text.append(lines.Line()).push_back('\n');
  return text;
}

int ReaderContext::ElementOf(std::string_view symbol) {
  // Elements beyond the table and the ghost "Bq" must not pass as a labelled oxygen, carbon or boron.
  constexpr std::string_view kNoLabels[] = {"Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og", "Bq"};
  symbol = Trim(symbol);
  // "0" is no symbol: where a format gives atomic number 0 to a ghost, its reader says so (ElementOfNumber).
  if (const auto number = ParseInt(symbol); number && IsElement(*number) && *number != kGhostElement) return *number;
  if (const auto element = GuessElement(symbol); element && std::ranges::count(kNoLabels, symbol) == 0) return *element;
  return DummyOf(symbol);
}

int ReaderContext::DummyOf(std::string_view symbol) {
  symbol = Trim(symbol);
  constexpr std::size_t kMostWarnings = 5;
  if (unknownSymbols_.size() < kMostWarnings && unknownSymbols_.emplace(symbol).second)
    Note(Sprintf("\"%s\" is no known element and is read as the dummy atom X.", ToUtf8(symbol.substr(0, 40))));
  record.display.showXAtom = true;
  return kGhostElement;
}

StepData& ReaderContext::AddStep(std::span<const AtomSite> sites, const std::optional<Matrix3>& lattice) {
  StepData& step = record.AddStep();
  AddSites(sites, 0);
  if (lattice) {
    step.lattice = lattice;
    record.SelectStep(record.stepCount);
    record.display.showCell = true;
  }
  ReportProgress();
  return step;
}

void ReaderContext::AddSites(std::span<const AtomSite> sites, std::size_t first) {
  const int frame = record.Frame();
  sitesRead_ += sites.size();
  if (atomOfSite_.size() < first + sites.size()) atomOfSite_.resize(first + sites.size(), kNoAtom);
  for (std::size_t n = 0; n < sites.size(); ++n) {
    const std::size_t i = first + n;
    int& inUse = atomOfSite_[i];
    if (inUse != kNoAtom && record.atoms[inUse].element != sites[n].element)
      inUse = AnotherAtomOfSite(i, inUse, sites[n].element);
    if (inUse != kNoAtom) {
      record.atoms[inUse].SetPosition(frame, sites[n].position);
      continue;
    }
    // A new atom takes room in all the steps before its first.
    emptyPlaces_ += frame;
    if (emptyPlaces_ > kEmptyPlacesAllowed + kEmptyPlacesPerSite * sitesRead_)
      lines.Fail("The steps differ too much in their atoms to be shown as one trajectory");
    inUse = record.atoms.size();
    record.AddAtom(sites[n].element, sites[n].position);
  }
}

// The atom of the site with this element that the site stood for before, or none; `inUse` is kept among the others.
int ReaderContext::AnotherAtomOfSite(std::size_t site, int inUse, int element) {
  std::vector<int>& others = otherAtomsOfSite_[site];
  const auto found = std::ranges::find(others, element, [&](int index) { return record.atoms[index].element; });
  if (found != others.end()) return std::exchange(*found, inUse);
  others.insert(others.begin(), inUse);
  return kNoAtom;
}

void ReaderContext::DiscardSteps() {
  record.ReplaceAtoms({});
  record.TruncateSteps(0);
  atomOfSite_.clear();
  otherAtomsOfSite_.clear();
}

AtomRecord& ReaderContext::AtomOfSite(int index) {
  if (index < 0 || index >= std::ssize(atomOfSite_) || atomOfSite_[index] == kNoAtom)
    lines.Fail(Sprintf("There is no atom %d", index + 1LL));
  return record.atoms[atomOfSite_[index]];
}

void ReaderContext::SetCell(CellRecord cell) {
  record.cell = std::move(cell);
  record.display.showCell = true;
}

AtomRecord& ReaderContext::AddBaseAtom(int element, const Vector3& fractional) {
  std::vector<AtomRecord>& baseAtoms = record.CurrentStep().baseAtoms;
  AtomRecord& atom = baseAtoms.emplace_back(element, fractional);
  atom.SetNumber(static_cast<int>(baseAtoms.size()));
  return atom;
}

std::optional<Path> ReaderContext::FindCompanion(const Path& name) const {
  const Path path = file.parent_path() / name;
  return !file.empty() && IsUsableFile(path) ? std::optional{path} : std::nullopt;
}

void ReaderContext::AddGrid(GridSource source) { OpenSurfaceModule(record, std::move(source)); }

void ReaderContext::AddInfo(std::string_view line) { record.source.infoText += ToUtf8(line) + "\n"; }

void ReaderContext::AddCountLines(std::size_t atomCount) {
  AddInfo(Sprintf("%d Atoms found", atomCount));
  if (record.HasSteps()) AddInfo(Sprintf("%d Steps found", record.NumberOfSteps()));
}

void ReaderContext::Note(std::string_view note) {
  AddInfo(note);
  ShowMessage(file.empty() ? std::string{note} : ToUtf8(file.filename().string()) + ": " + std::string{note});
}

Place ReaderContext::PlaceOfLine(std::int64_t line) const { return {ToUtf8(file.filename().string()), line}; }

void ReaderContext::Note(std::string_view note, std::int64_t line) {
  const std::string placed = Error{PlaceOfLine(line), note}.what();
  AddInfo(placed);
  ShowMessage(placed);
}

bool ReaderContext::NoteOnce(std::string_view note, std::int64_t line) {
  if (!notedOnce_.emplace(note).second) return false;
  Note(note, line);
  return true;
}

void ReaderContext::NoteCutOff(std::string_view what) {
  cutOffNoted_ = true;
  Note(Sprintf("The file ends inside %s, which is left out.", what));
}

void ReaderContext::ReportProgress() {
  const double fraction = lines.FractionRead();
  if (std::abs(fraction - reportedFraction_) < 0.005) return;
  reportedFraction_ = fraction;
  osprey::ReportProgress(progress, fraction);
}

bool OpenSurfaceModule(molData& record, GridSource source) {
  if (source.type == GridType::Lobster) {
    constexpr std::size_t kFewestWordsOfGridHeader = 10;
    TextFileReader reader;
    if (!reader.Open(source.file) || !reader.ReadNextLine()) return false;
    // A plot along a line has a heading of eight words, its count of points last, and a row a point: it is no grid.
    // A heading of LOBSTER's own of another length, or one of eight words followed by no row or by more rows than it
    // counts (a grid's heading that lost two of its counts), is a damaged grid, which is offered so that loading it
    // says why rather than leaving it out unsaid; any other short first line is of a file that is no grid.
    constexpr std::size_t kWordsOfLineHeader = 8;
    const std::vector<std::string_view> words = SplitWords(reader.Line());
    bool damaged = false;
    if (!words.empty() && Contains(words[0], "#lobster") && words.size() < kFewestWordsOfGridHeader) {
      damaged = words.size() != kWordsOfLineHeader;
      if (!damaged) {
        const std::optional<int> points = ParseInt(words.back());
        int rows = 0;
        while ((!points || rows <= *points) && reader.ReadFilledLine()) ++rows;
        damaged = !points || rows == 0 || rows > *points;
      }
    }
    if (words.size() < kFewestWordsOfGridHeader && !damaged) return true;
  }
  const auto isSame = [&](const SurfacePage& page) {
    return page.source.file == source.file && page.source.type == source.type && page.source.title == source.title;
  };
  if (std::ranges::none_of(record.surfacePages, isSame)) record.surfacePages.push_back({.source = std::move(source)});
  return true;
}

void CheckGridSize(const TextFileReader& lines, const IsoDataSet& grid, int bytesEach) {
  if (std::ranges::min(grid.Counts()) < 1) lines.Fail("The grid has no points");
  const double points = static_cast<double>(grid.countA) * grid.countB * grid.countC;
  lines.CheckCount(static_cast<std::int64_t>(std::min(points, 1e18)), bytesEach, "grid points");
}

void SetFormalCharges(molData& record, std::span<const double> charges) {
  for (int i = 0; i < std::ssize(charges); ++i) record.atoms[i].SetCharge(record.Frame(), charges[i]);
  record.values.hasCharge1 = std::ranges::any_of(charges, [](double charge) { return charge != 0; });
  if (record.values.hasCharge1) record.values.charge1Name = "Formal charge";
}

}  // namespace osprey
