// The centring images of one atom, added to a working list of atoms in fractional coordinates where their places are
// free, with a report of whether every one was new: what a reduction to the asymmetric unit asks of a newly made
// image.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

#include "model/mol_data.h"

namespace osprey::inline GeometryTools {

// The parent number of an image whose occupancy draw left its place empty.
inline constexpr int kVacantImageParent = -1000;

struct TranslationTest {
  int frame = 0;  // of the positions, fractional
  // Of the template. Below 1, each image made against a reference list is drawn as occupied with this probability,
  // and one that is not gets kVacantImageParent; the image is added in either case.
  double occupancy = 1;
  std::minstd_rand* draw = nullptr;  // needed for an occupancy below 1
};

// Two places are one when each of their fractional coordinates differs by less than this, across the cell's faces
// included: half an angstrom along the longest cell edge.
double CentringPlaceLimit(const CellRecord& cell);

// Appends to `atoms` the images of atoms[templateIndex] under the cell's centring translations, for a half
// translation also under its sign variants where they lead elsewhere, each where none of the first `stop` atoms of the
// list lies. True when every image was new; false at the first that falls onto an atom, whose later images are not
// tried (the earlier ones stay). A template beyond the list makes nothing and gives true.
bool TestTranslations(std::vector<AtomRecord>& atoms, std::size_t templateIndex, const CellRecord& cell,
                      std::size_t stop, const TranslationTest& test = {});
// The same, with the places taken by the first `referenceCount` atoms of `reference` instead.
bool TestTranslationsInList(std::vector<AtomRecord>& atoms, std::size_t templateIndex, const CellRecord& cell,
                            const std::vector<AtomRecord>& reference, std::size_t referenceCount,
                            const TranslationTest& test = {});

}  // namespace osprey::inline GeometryTools
