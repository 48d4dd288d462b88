#include "export/synchronisation.h"

#include "base/neighbour_grid.h"
#include "base/text.h"
#include "export/input_cell.h"

namespace osprey {
namespace {

constexpr int kUnpaired = -1;

class Pairing {
 public:
  Pairing(const ExportAtoms& partner, const ExportAtoms& own)
      : partner_{partner}, own_{own}, counterparts_(partner.size(), kUnpaired), isTaken_(own.size()) {}

  // Closest first, until `spare` of the partner's atoms are left.
  void PairWithin(double reach, int spare) {
    std::vector<Vector3> places;
    for (const ExportAtom& atom : own_) places.push_back(atom.fractional);
    const NeighbourGrid grid{places, reach, Matrix3::Identity()};
    std::vector<std::tuple<double, int, int>> pairs;
    for (const int i : Unpaired()) {
      grid.ForEachNear(partner_[i].fractional, [&](const NeighbourGrid::Neighbour& near) {
        if (!isTaken_[near.index] && own_[near.index].element() == partner_[i].element())
          pairs.emplace_back(near.offset.Length(), i, near.index);
      });
    }
    std::ranges::sort(pairs);
    auto left = std::ssize(Unpaired());
    for (const auto& [distance, i, j] : pairs) {
      if (left <= spare || counterparts_[i] != kUnpaired || isTaken_[j]) continue;
      counterparts_[i] = j;
      isTaken_[j] = true;
      largestDistance_ = std::max(largestDistance_, distance);
      --left;
    }
  }

  std::vector<int> Unpaired() const {
    std::vector<int> indices;
    for (int i = 0; i < std::ssize(partner_); ++i) {
      if (counterparts_[i] == kUnpaired) indices.push_back(i);
    }
    return indices;
  }

  // When just one atom of each list is left.
  ExportAtoms Ordered() const {
    const auto moving = std::find(isTaken_.begin(), isTaken_.end(), false) - isTaken_.begin();
    ExportAtoms atoms;
    for (const int j : counterparts_) atoms.push_back(own_[j == kUnpaired ? moving : j]);
    return atoms;
  }

  double largestDistance() const { return largestDistance_; }

 private:
  const ExportAtoms& partner_;
  const ExportAtoms& own_;
  std::vector<int> counterparts_;
  std::vector<bool> isTaken_;
  double largestDistance_ = 0;
};

std::string DifferingAtomsText(const ExportAtoms& partner, const Pairing& pairing) {
  constexpr std::size_t kMostListed = 12;
  const std::vector<int> unpaired = pairing.Unpaired();
  std::string text =
      Sprintf("Found %d differing atoms after many tries. What should I do here?\nThey are in the first POSCAR file:\n",
              unpaired.size());
  for (const int i : std::span{unpaired}.first(std::min(unpaired.size(), kMostListed))) {
    const auto [x, y, z] = partner[i].fractional;
    text += Sprintf("nb. %d (%s) at %f / %f / %f\n", i + 1, partner[i].symbol(), x, y, z);
  }
  if (unpaired.size() > kMostListed) text += "and many more...\n";
  return text + Sprintf(
                    "You should increase the Tolerance and retry again...\n(The max distance was %f)\n"
                    "Do you want to select the atom pairs by hand?\n",
                    pairing.largestDistance());
}

std::vector<const molData*> Candidates(const ExportSource& source, Format format) {
  const auto size = [](const molData& record) {
    return std::pair{std::ranges::count(record.atoms, false, &AtomRecord::isLatticeImage),
                     CollectSpecies(record).size()};
  };
  std::vector<const molData*> candidates;
  for (const OspreyMolecule* document : source.otherDocuments) {
    const molData& record = document->Current();
    if (record.source.formatCode == format && record.cell && size(record) == size(source.record()))
      candidates.push_back(&record);
  }
  return candidates;
}

}  // namespace

ExportAtoms InOrderOf(const ExportAtoms& partner, const ExportAtoms& own, double tolerance) {
  constexpr double kFirstReach = 0.02, kWholeCell = 1;
  if (partner.size() != own.size())
    throw Error{Sprintf("The other structure shows %d atoms, but this one %d.", partner.size(), own.size())};
  Pairing pairing{partner, own};
  if (tolerance > 0) pairing.PairWithin(std::min(tolerance, kWholeCell), 0);
  for (double reach = kFirstReach; reach < 2 * kWholeCell && pairing.Unpaired().size() > 1; reach *= 2)
    pairing.PairWithin(reach, 1);

  if (pairing.Unpaired().size() > 1) throw AtomsDiffer{DifferingAtomsText(partner, pairing)};
  if (pairing.Unpaired().empty()) {
    throw Error{Sprintf(
        "Could not identify the moving atom.\nPlease decrease Tolerance and try again!\n(The max distance was %f)\n",
        pairing.largestDistance())};
  }
  return pairing.Ordered();
}

void Synchronize(PeriodicContents& contents, const ExportSource& source, const Synchronisation& synchronisation,
                 const ImageOptions& images) {
  if (!synchronisation.wanted) return;
  for (const molData* record : Candidates(source, synchronisation.format)) {
    if (record->source.fileName != synchronisation.partner) continue;
    contents.atoms = InOrderOf(CollectInputCell(*record, images).atoms, contents.atoms, images.tolerance);
    return;
  }
  throw Error{"The structure to synchronize with has been closed or changed."};
}

OptionRow SynchronisationRow(Synchronisation& synchronisation, const ExportSource& source) {
  constexpr std::size_t kShownCharacters = 15;
  std::vector<std::pair<std::string, Path>> entries;
  for (const molData* record : Candidates(source, synchronisation.format)) {
    const std::string path = record->source.fileName.string();
    entries.emplace_back(ToUtf8(path.substr(path.size() - std::min(path.size(), kShownCharacters))), path);
  }
  if (!entries.empty()) synchronisation.partner = entries.front().second;
  return {CheckOption("Synchronize", synchronisation.wanted).EnabledIf(!entries.empty()),
          ChoiceOption("", synchronisation.partner, entries).EnabledIf(!entries.empty())};
}

}  // namespace osprey
