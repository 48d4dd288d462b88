// What the writers of periodic inputs share: the cell with the atoms that a calculation is to have, and the controls
// for the number format and for vacuum.
#pragma once

#include "export/start_configuration.h"

namespace osprey {

inline constexpr const char* kNoBox = "I didn't get a crystallographic box definition!\nUps. Finishing.";
inline constexpr const char* kEssentialDataMissing = "Some essential Data are missing.\nCan't do anything!";

// The right-handed cell that spans the displayed range, with positions counted from its corner. A calculation knows no
// occupancies: a partly occupied site is warned of, and of atoms on one place only the first stays. With every PBC box
// ticked that holds for places that the written cell repeats too, such as an atom on a face whose image is another element.
// Throws `withoutCell` for a record that has none, and throws when no atom is shown.
PeriodicContents CollectInputCell(const molData& record, const ImageOptions& images = {},
                                  const char* withoutCell = kNoBox);

// The file's cell repeats along every axis, also along one whose "PBC" box is unticked: of atoms that a lattice vector
// of the written cell brings onto one another only the first stays, with a message. With vacuum along such an axis the
// two faces lie apart and both stay.
PeriodicContents WithoutRepeats(PeriodicContents contents);

// Species by species, each from its highest atom down.
PeriodicContents InSpeciesOrder(PeriodicContents contents);

// The place of `element` in the list, from 1.
int SpeciesNumber(std::span<const Species> species, int element);

// Keeps the order within each species.
void SortBySpecies(ExportAtoms& atoms, std::span<const Species> species);

// Decimals of the sites and cells that the inputs give: with fewer, a third becomes a general position and the
// symmetry is lost.
constexpr int kSiteDecimals = 10;

// One line for each lattice vector, with kSiteDecimals decimals.
std::string VectorLines(const Matrix3& vectors, std::string_view indent = "   ");
std::string FormatCoordinates(const Vector3& coordinates, int decimals, std::string_view separator = " ");

struct Vacuum {
  std::array<bool, 3> add{};
  Vector3 length;  // angstrom
};

// Lengthens each chosen vector; a negative length counts as 0. The atoms keep their Cartesian positions.
PeriodicContents WithVacuum(PeriodicContents contents, const Vacuum& vacuum);

std::vector<OptionRow> VacuumRows(Vacuum& vacuum);
OptionControl DigitsOption(int& decimals);
OptionControl DirectOption(bool& direct, const molData& record);
// The set of potentials, of which there is only one.
OptionControl PotentialSetOption();

}  // namespace osprey
