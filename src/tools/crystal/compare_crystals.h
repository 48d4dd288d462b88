// How far apart the sites of two crystals lie, pair by pair, and making two crystals share one cell.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/osprey_molecule.h"

namespace osprey {

struct CrystalPair {
  int first = 0, second = 0;  // positions in the list compared, from 0
  // The mean distance in angstrom between the k-th sites of the two asymmetric units, over the shorter list:
  // each crystal in its own cell, and both in a common cell. Nothing where a crystal has no cell or no sites.
  std::optional<double> ownCellMean;
  std::optional<double> commonCellMean;
  // What the means pass over: the sites of the two lists, and how many of the k-th sites are of other elements.
  int firstSites = 0, secondSites = 0;
  int otherElements = 0;
};

// Every pair i < j, in that order. The common cell averages the two cells' vectors, or is the first crystal's.
std::vector<CrystalPair> CompareCrystals(std::span<const molData* const> crystals, bool firstCell);

// "1 - 2 : 0.0123", or the reason why the pair has no mean. Where the two differ in their counts of sites or in the
// elements of the k-th sites, the line says so: "1 - 2 : 0.0000 (9 and 10 sites: the first 9; 2 of other elements)".
std::string PairLine(const CrystalPair& pair, bool commonCell);
// In the list's order, or by the mean (pairs without one last).
std::vector<CrystalPair> SortedByMean(std::vector<CrystalPair> pairs, bool commonCell);

// Appends a copy of `other` to the document and gives it and the document's first record one cell: the average of
// their vectors, or the first record's. Both crystals are then rebuilt. Throws, and changes nothing, where either
// has no cell.
void Assimilate(OspreyMolecule& document, const molData& other, bool firstCell);

}  // namespace osprey
