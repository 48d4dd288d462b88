// From the atoms shown back to fractional sites, and from those to the asymmetric unit.
#pragma once

#include <vector>

#include "model/mol_data.h"

namespace osprey::inline GeometryTools {

struct FractionalCopyOptions {
  double tolerance = 0.001;  // fractional
  bool dropOutside = false;
  bool dropUpperFaces = false;
  bool keepOnes = false;  // else a coordinate within 0.0001 of 1 goes to the lower face
  bool dropDuplicates = false;
  bool sameElement = false;    // only atoms of one element are duplicates
  bool shownPosition = false;  // with displacement and vibration; needs the frame shown
};

// Copies of the atoms shown in `frame`, with fractional positions as their frame 0.
std::vector<AtomRecord> CopyAtomsToFractional(const molData& record, const CellRecord& cell, int frame,
                                              const FractionalCopyOptions& options = {});
void FractionalToCartesianAll(std::vector<AtomRecord>& atoms, const CellRecord& cell, int frame = 0);

// Sorts the sites (fractional, frame 0) by their distance from the origin and drops each that is an image of a kept
// one. False when two elements share a place: the list is then only rid of duplicates.
bool ReduceToAsymmetricUnit(std::vector<AtomRecord>& sites, const CellRecord& cell);
// The same after wrapping every site into the cell.
bool ReduceToAsymmetricUnitForSetting(std::vector<AtomRecord>& sites, const CellRecord& cell);

}  // namespace osprey::inline GeometryTools
