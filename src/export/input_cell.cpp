#include "export/input_cell.h"

#include <algorithm>

#include "base/error.h"
#include "base/neighbour_grid.h"
#include "base/text.h"

namespace osprey {

PeriodicContents CollectInputCell(const molData& record, const ImageOptions& images, const char* withoutCell) {
  constexpr double kFullOccupancy = 0.999;
  if (!record.cell) throw Error{withoutCell};
  PeriodicContents contents = MadeRightHanded(CollectPeriodicContents(record, images));
  if (contents.atoms.empty()) throw Error{"There are no atoms to write."};
  for (ExportAtom& atom : contents.atoms) atom.position = contents.cell.ToCartesian(atom.fractional);

  const auto isPartial = [](const ExportAtom& atom) { return atom.atom->occupancy < kFullOccupancy; };
  if (std::ranges::any_of(contents.atoms, isPartial))
    ShowMessage("The structure has partly occupied sites.\nThey are written as whole atoms.");
  const std::size_t count = contents.atoms.size();
  DropCoincident(contents.atoms);
  if (contents.atoms.size() < count)
    ShowMessage(Sprintf("%d atoms share their place with another and are left out.", count - contents.atoms.size()));
  // With a box unticked the caller may still add vacuum, which parts the faces; it drops the repeats after that.
  if (std::ranges::all_of(images.periodic, std::identity{})) contents = WithoutRepeats(std::move(contents));
  return contents;
}

PeriodicContents WithoutRepeats(PeriodicContents contents) {
  constexpr double kSamePlace = 0.01;  // angstrom
  constexpr double kFace = 1e-4;       // a fraction this far below a face counts as on it
  NeighbourGrid places{2 * kSamePlace, contents.cell.Vectors()};
  ExportAtoms kept;
  for (ExportAtom& atom : contents.atoms) {
    const Vector3 position = contents.cell.ToCartesian(atom.fractional);
    const auto isRepeat = [&](int index) {
      return kept[index].atom->IsGhost() == atom.atom->IsGhost();
    };
    const auto near = places.FindNearest(position, isRepeat);
    if (near && near->offset.Length() < kSamePlace) {
      // Of the two faces the lower one gives the place, as where every box is ticked.
      ExportAtom& first = kept[near->index];
      if (first.element() == atom.element() &&
          Floor(atom.fractional + Vector3{kFace, kFace, kFace}).SquaredLength() <
          Floor(first.fractional + Vector3{kFace, kFace, kFace}).SquaredLength()) {
        first.position = atom.position;
        first.fractional = atom.fractional;
      }
      continue;
    }
    places.Add(position);
    kept.push_back(atom);
  }
  if (const std::size_t repeats = contents.atoms.size() - kept.size()) {
    ShowMessage(Sprintf("%d atoms repeat another by a vector of the written cell and are left out.", repeats));
  }
  contents.atoms = std::move(kept);
  return contents;
}

PeriodicContents InSpeciesOrder(PeriodicContents contents) {
  contents.atoms = GroupBySpecies(contents.atoms, SpeciesOf(contents.atoms));
  return contents;
}

int SpeciesNumber(std::span<const Species> species, int element) {
  return static_cast<int>(std::ranges::find(species, element, &Species::element) - species.begin()) + 1;
}

void SortBySpecies(ExportAtoms& atoms, std::span<const Species> species) {
  std::ranges::stable_sort(atoms, {}, [&](const ExportAtom& atom) { return SpeciesNumber(species, atom.element()); });
}

std::string VectorLines(const Matrix3& vectors, std::string_view indent) {
  std::string text;
  for (const Vector3& row : vectors.rows) text += Sprintf("%s%s\n", indent, FormatCoordinates(row, kSiteDecimals));
  return text;
}

std::string FormatCoordinates(const Vector3& coordinates, int decimals, std::string_view separator) {
  // A cosine of 90 degrees leaves a trace that would be written as "-0.0".
  const auto number = [&](double x) { return Sprintf("%.*f", decimals, std::abs(x) < 1e-14 ? 0 : x); };
  return Sprintf("%s%s%s%s%s", number(coordinates.x), separator, number(coordinates.y), separator,
                 number(coordinates.z));
}

PeriodicContents WithVacuum(PeriodicContents contents, const Vacuum& vacuum) {
  Matrix3 vectors = contents.cell.Vectors();
  for (int axis = 0; axis < 3; ++axis) {
    if (!vacuum.add[axis]) continue;
    const double stretch = 1 + std::max(vacuum.length[axis], 0.0) / vectors[axis].Length();
    if (!(stretch > 0)) throw Error{"The vacuum leaves no cell."};
    vectors[axis] = vectors[axis] * stretch;
    for (ExportAtom& atom : contents.atoms) atom.fractional[axis] /= stretch;
  }
  contents.cell.SetVectors(vectors);
  return contents;
}

std::vector<OptionRow> VacuumRows(Vacuum& vacuum) {
  std::vector<OptionRow> rows;
  for (int axis = 0; axis < 3; ++axis) {
    rows.push_back({NumberOption("", vacuum.length[axis], "%.1f"),
                    CheckOption(Sprintf("Add %c Vaccuum", "XYZ"[axis]), vacuum.add[axis])});
  }
  return rows;
}

OptionControl DigitsOption(int& decimals) {
  std::vector<std::pair<std::string, int>> entries;
  for (const int count : {3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 18, 20})
    entries.emplace_back(std::to_string(count), count);
  return ChoiceOption("Digits in Output:", decimals, entries);
}

OptionControl DirectOption(bool& direct, const molData& record) {
  return CheckOption("Direct Coord.", direct).EnabledIf(record.cell.has_value());
}

OptionControl PotentialSetOption() {
  return {"", OptionControl::Choice{{"Default"}, [] { return 0; }, [](int) {}}};
}

}  // namespace osprey
