// What GULP's inputs and outputs share: the atom line and the completion of a configuration into a record.
#include <cmath>
#include <cstdint>
#include <utility>

#include "base/neighbour_grid.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/tokens.h"
#include "preferences/elements.h"
#include "readers/gulp/gulp.h"

namespace osprey {
namespace {

// A coordinate as GULP takes it: a number, or a fraction such as "1/3".
std::optional<double> ParseCoordinate(std::string_view word) {
  if (const std::size_t slash = word.find('/'); slash != word.npos && word.find('/', slash + 1) == word.npos) {
    const std::optional<double> top = ParseDouble(word.substr(0, slash));
    const std::optional<double> bottom = ParseDouble(word.substr(slash + 1));
    if (top && bottom && *bottom != 0) return *top / *bottom;
    return std::nullopt;
  }
  return ParseDouble(word);
}

// The words of the line without the "*" marks of variable coordinates. A run of stars is a number that overflowed
// its column, and stays.
std::vector<std::string_view> WordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  for (std::string_view word : SplitWords(StripComment(line, "#"))) {
    if (word.size() > 1 && word.find_first_not_of('*') == word.npos) {
      words.push_back(word);
      continue;
    }
    while (!word.empty() && word.back() == '*') word.remove_suffix(1);
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

// The images of a site in the cell, each once: two within 0.01 angstrom are one.
std::vector<Vector3> ImagesOf(const Vector3& fractional, const CellRecord& cell, const std::vector<SymOp>& operations) {
  std::vector<Vector3> images;
  for (const SymOp& operation : operations) {
    Vector3 image = operation.Apply(fractional);
    for (double* value : {&image.x, &image.y, &image.z}) {
      *value -= std::floor(*value);
      if (*value > 1 - 1e-6) *value = 0;
    }
    const bool seen = std::ranges::any_of(images, [&](const Vector3& other) {
      Vector3 offset = image - other;
      for (double* value : {&offset.x, &offset.y, &offset.z}) *value -= std::round(*value);
      return cell.ToCartesian(offset).Length() < 0.01;
    });
    if (!seen) images.push_back(image);
  }
  return images;
}

// The images of each site in the cell. An image that falls on one of an earlier site of the same label and kind is that
// site's: an input that lists the whole cell beside its group (as pymatgen writes them) gives each atom once, not once
// for each of its listed images. A core and its shell, and sites of other labels, may share a place.
std::vector<std::vector<Vector3>> ImagesOfSites(const GulpConfiguration& configuration, const CellRecord& cell,
                                                const std::vector<SymOp>& operations) {
  constexpr double kSamePlace = 0.01;  // angstrom, as between the images of one site
  NeighbourGrid placed{kSamePlace, cell.Vectors()};
  std::vector<const GulpSite*> owners;
  std::vector<std::vector<Vector3>> result;
  for (const GulpSite& site : configuration.sites) {
    const Vector3 fractional = configuration.fractional ? site.position : cell.ToFractional(site.position);
    std::vector<Vector3> images = ImagesOf(fractional, cell, operations);
    const auto isEarlierLike = [&](int index) {
      return owners[index] != &site && owners[index]->label == site.label && owners[index]->kind == site.kind;
    };
    std::erase_if(images, [&](const Vector3& image) {
      const auto near = placed.FindNearest(cell.ToCartesian(image), isEarlierLike);
      return near && near->offset.Length() < kSamePlace;
    });
    for (const Vector3& image : images) {
      placed.Add(cell.ToCartesian(image));
      owners.push_back(&site);
    }
    result.push_back(std::move(images));
  }
  return result;
}

// Every shell's nearest core of the same label within 0.5 angstrom becomes its partner; a shell without one is shown.
void PairShells(molData& record, bool periodic) {
  constexpr double kPairDistance = 0.5;  // angstrom
  std::vector<Vector3> corePositions;
  std::vector<int> cores;
  for (int i = 0; i < std::ssize(record.atoms); ++i) {
    if (record.atoms[i].kind != AtomKind::Core) continue;
    cores.push_back(i);
    corePositions.push_back(record.atoms[i].GetPosition(record.Frame()));
  }
  std::optional<Matrix3> lattice;
  if (periodic && record.cell) lattice = record.cell->Vectors();
  const NeighbourGrid grid{corePositions, kPairDistance, lattice};
  for (AtomRecord& shell : record.atoms) {
    if (shell.kind != AtomKind::Shell) continue;
    const auto sameLabel = [&](int index) {
      const AtomRecord& core = record.atoms[cores[index]];
      return core.label == shell.label && core.partner == AtomId::None;
    };
    const auto nearest = grid.FindNearest(shell.GetPosition(record.Frame()), sameLabel);
    if (nearest && nearest->offset.Length() <= kPairDistance)
      record.atoms[cores[nearest->index]].partner = shell.id;
    else
      shell.SwitchFrameFlags(AtomFlag::Shown, 0, true);  // a shell with no core is the only sign of its site
  }
}

}  // namespace

std::optional<AtomKind> GulpKindOfWord(std::string_view word) {
  const std::string lower = ToLower(word.substr(0, 4));
  if (lower == "core" || lower == "c" || lower == "bcor") return AtomKind::Core;
  if (lower == "shel" || lower == "s" || lower == "bshe") return AtomKind::Shell;
  return std::nullopt;
}

std::optional<GulpSite> ScanGulpSite(std::string_view line) {
  const std::vector<std::string_view> words = WordsOf(line);
  if (words.size() < 4 || !IsLetter(words[0].front())) return std::nullopt;
  GulpSite site;
  site.label = std::string{words[0]};
  std::size_t next = 1;
  if (const std::optional<AtomKind> kind = GulpKindOfWord(words[1])) {
    site.kind = *kind;
    next = 2;
  }
  if (words.size() < next + 3) return std::nullopt;
  double* coordinates[] = {&site.position.x, &site.position.y, &site.position.z};
  for (double* coordinate : coordinates) {
    const std::optional<double> value = ParseCoordinate(words[next++]);
    if (!value) return std::nullopt;
    *coordinate = *value;
  }
  // After the coordinates: [charge [occupancy [radius]]], then the three optimisation flags, 0 or 1, where given.
  std::size_t end = words.size();
  const auto isFlag = [&](std::size_t index) { return words[index] == "0" || words[index] == "1"; };
  if (end >= next + 3 && isFlag(end - 1) && isFlag(end - 2) && isFlag(end - 3)) end -= 3;
  if (next < end) {
    site.charge = ParseDouble(words[next]);
    if (!site.charge) site.garbled = std::string{words[next]};
    ++next;
  }
  // An occupancy of 0 is no atom: it is a flag or a number out of place. No word may follow the radius.
  if (site.charge && next < end) {
    const std::optional<double> occupancy = ParseDouble(words[next]);
    if (occupancy && *occupancy > 0 && *occupancy <= 1)
      site.occupancy = *occupancy;
    else
      site.garbled = std::string{words[next]};
    site.hasOccupancy = true;
    ++next;
  }
  if (site.garbled.empty() && next < end && !ParseDouble(words[next])) site.garbled = std::string{words[next]};
  if (site.garbled.empty() && next + 1 < end) site.garbled = std::string{words[next + 1]};
  return site;
}

bool IsMeantAsGulpSite(std::string_view line) {
  const std::vector<std::string_view> words = WordsOf(line);
  return words.size() >= 2 && ElementIndexOfSymbol(words[0]) && (GulpKindOfWord(words[1]) || ParseCoordinate(words[1]));
}

bool CompleteGulpRecord(ReaderContext& context, const GulpConfiguration& configuration) {
  molData& record = context.record;
  if (configuration.sites.empty()) throw Error{"The configuration has no atoms."};
  std::vector<SymOp> operations{SymOp{}};
  std::optional<CellRecord> cell = configuration.cell;
  bool expanded = true;
  if (cell) {
    operations = AllOperations(cell->setting);
    if (configuration.expectedCount) {
      const int points = static_cast<int>(CentringTranslations(cell->setting).size()) + 1;
      std::size_t count = 0;
      for (const std::vector<Vector3>& images : ImagesOfSites(configuration, *cell, operations)) count += images.size();
      // In 64 bits: a garbled count of the output's header must not overflow.
      const std::int64_t expected = *configuration.expectedCount;
      if (std::cmp_not_equal(count, expected) && std::cmp_not_equal(count, expected * points)) {
        expanded = false;
        operations = {SymOp{}};
        cell->setting = {};
      }
    }
    context.SetCell(*cell);
  }
  const std::vector<std::vector<Vector3>> images =
      cell ? ImagesOfSites(configuration, *cell, operations) : std::vector<std::vector<Vector3>>{};
  for (std::size_t k = 0; k < configuration.sites.size(); ++k) {
    const GulpSite& site = configuration.sites[k];
    const int element = context.ElementOf(site.label);
    std::vector<Vector3> places{site.position};
    if (cell && images[k].empty()) continue;  // an image of an earlier site: that site is the atom's
    if (cell) {
      const Vector3 fractional = configuration.fractional ? site.position : cell->ToFractional(site.position);
      AtomRecord& base = context.AddBaseAtom(element, fractional);
      base.label = site.label;
      base.kind = site.kind;
      base.occupancy = site.occupancy;
      if (site.kind == AtomKind::Shell) base.SwitchFrameFlags(AtomFlag::Shown, 0, false);
      places = images[k];
      for (Vector3& place : places) place = cell->ToCartesian(place);
    }
    for (const Vector3& place : places) {
      AtomRecord& atom = record.AddAtom(element, place);
      atom.label = site.label;
      atom.kind = site.kind;
      atom.occupancy = site.occupancy;
      if (site.charge) atom.SetCharge(0, *site.charge);
      if (site.kind == AtomKind::Shell) atom.SwitchFrameFlags(AtomFlag::Shown, 0, false);
    }
  }
  if (std::ranges::any_of(configuration.sites, [](const GulpSite& site) { return site.charge.has_value(); })) {
    record.values.hasCharge1 = true;
    record.values.charge1Name = "Elementar Charge";
  }
  PairShells(record, cell.has_value());
  return expanded;
}

}  // namespace osprey
